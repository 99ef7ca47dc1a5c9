#include <gtest/gtest.h>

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
