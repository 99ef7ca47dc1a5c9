#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/ObjectManager.h"

using namespace LumoraEngine;

namespace {

std::string g_deleted;

struct Item {
    explicit Item(char n) : name(n) {}
    virtual ~Item() { g_deleted.push_back(name); }
    char name;
};

std::string Names(const ObjectManager<Item>& registry)
{
    std::string out;
    for (const Item* item : registry.m_objects) {
        out.push_back(item->name);
    }
    return out;
}

} // namespace

TEST(ObjectManager, RemoveFillsTheGapWithTheLast)
{
    g_deleted.clear();
    Item* a = new Item('A');
    Item* b = new Item('B');
    Item* c = new Item('C');
    Item* d = new Item('D');
    Item outsider('X');
    {
        ObjectManager<Item> registry;
        for (Item* item : {a, b, c, d}) {
            registry.Add(item);
        }
        registry.Add(nullptr);
        EXPECT_EQ(Names(registry), "ABCD");

        EXPECT_TRUE(registry.Remove(b));
        EXPECT_EQ(Names(registry), "ADC");
        EXPECT_TRUE(registry.Remove(c));
        EXPECT_EQ(Names(registry), "AD");
        EXPECT_TRUE(registry.Remove(d));
        EXPECT_EQ(Names(registry), "A");

        EXPECT_FALSE(registry.Remove(nullptr));
        EXPECT_FALSE(registry.Remove(&outsider));
        EXPECT_FALSE(registry.Remove(b)); // already removed
        EXPECT_EQ(Names(registry), "A");
        EXPECT_EQ(g_deleted, ""); // removal never deletes

        registry.Add(c);
        delete b;
        delete d;
        g_deleted.clear();
    }
    // Destruction deletes what is still held, first to last.
    EXPECT_EQ(g_deleted, "AC");
}

// The list a plain scan leaves: the first slot holding the object takes the last element.
static bool PlainRemove(std::vector<Item*>& list, Item* object)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == object) {
            list[i] = list.back();
            list.pop_back();
            return true;
        }
    }
    return false;
}

// Long runs of adds and removes, the list changed directly as its holders do (cleared, moved out)
// and objects held twice: the registry's order stays the one of the plain scan throughout.
TEST(ObjectManager, OrderMatchesThePlainScanThroughAnySequence)
{
    std::vector<std::unique_ptr<Item>> pool;
    for (char c = 'a'; c <= 'z'; ++c) {
        pool.push_back(std::make_unique<Item>(c));
    }
    std::mt19937 random(7);
    ObjectManager<Item> registry;
    std::vector<Item*> plain;
    for (int step = 0; step < 4000; ++step) {
        Item* item = pool[random() % pool.size()].get();
        switch (random() % 16) {
        case 0:
            // An object held twice (the list is then scanned until it empties).
            if (random() % 64 == 0) {
                registry.Add(item);
                plain.push_back(item);
            }
            break;
        case 1:
            if (random() % 32 == 0) {
                registry.m_objects.clear();
                plain.clear();
            }
            break;
        case 2:
            if (random() % 32 == 0) {
                const std::vector<Item*> taken = std::move(registry.m_objects);
                registry.m_objects.clear();
                plain.clear();
            }
            break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            if (std::find(plain.begin(), plain.end(), item) == plain.end()) {
                registry.Add(item);
                plain.push_back(item);
            }
            break;
        default:
            EXPECT_EQ(registry.Contains(item), std::find(plain.begin(), plain.end(), item) != plain.end());
            EXPECT_EQ(registry.Remove(item), PlainRemove(plain, item)) << "step " << step;
            break;
        }
        ASSERT_EQ(registry.m_objects, plain) << "step " << step;
    }
    registry.m_objects.clear(); // the pool owns the items
}
