#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/GlobalPointerHolder.h"

using namespace LumoraEngine;

namespace {

std::string g_deleted;

struct Base {
    explicit Base(char n) : name(n) {}
    virtual ~Base() { g_deleted.push_back(name); }
    char name;
};

// Each holder is keyed by its template argument.
struct Held : Base, GlobalPointerHolder<Held> {
    using Base::Base;
};
struct Derived : Held {
    using Held::Held;
    ~Derived() override { g_deleted.push_back('+'); }
};

// Types for the exit-order test only; their destructors report on stderr.
struct ExitBase {
    explicit ExitBase(const char* n) : name(n) {}
    virtual ~ExitBase() { std::fprintf(stderr, "[gone %s]", name); }
    const char* name;
};
struct ExitFirst : ExitBase, GlobalPointerHolder<ExitFirst> {
    using ExitBase::ExitBase;
};
struct ExitSecond : ExitBase, GlobalPointerHolder<ExitSecond> {
    using ExitBase::ExitBase;
};
struct ExitThird : ExitBase, GlobalPointerHolder<ExitThird> {
    using ExitBase::ExitBase;
};

} // namespace

TEST(GlobalPointerHolder, InstallReplaceAndReinstall)
{
    EXPECT_EQ(Held::Instance(), nullptr); // never installed

    Held* a = new Held('A');
    EXPECT_EQ(Held::Instance(a), a);
    EXPECT_EQ(Held::Instance(), a);
    EXPECT_EQ(g_deleted, "");

    // Installing the same object again deletes nothing.
    EXPECT_EQ(Held::Instance(a), a);
    EXPECT_EQ(g_deleted, "");

    // Another object replaces and deletes the held one, through its virtual destructor.
    Held* b = new Derived('B');
    EXPECT_EQ(Held::Instance(b), b);
    EXPECT_EQ(g_deleted, "A");
    EXPECT_EQ(Held::Instance(b), b);
    EXPECT_EQ(g_deleted, "A");
    EXPECT_EQ(Held::Instance(new Held('C'))->name, 'C');
    EXPECT_EQ(g_deleted, "A+B");

    // Taken away: the holder is empty again, as at the start (also for a repeated run).
    Held::Reset();
    EXPECT_EQ(g_deleted, "A+BC");
    EXPECT_EQ(Held::Instance(), nullptr);
    g_deleted.clear();
}

// At exit the holders delete their objects in the reverse order of their first use; asking an empty
// holder counts as a use.
TEST(GlobalPointerHolderDeathTest, ExitDeletesInReverseOrderOfFirstUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ExitThird::Instance(); // empty, but registers its exit deletion first
            ExitFirst::Instance(new ExitFirst("first"));
            ExitSecond::Instance(new ExitSecond("second"));
            ExitThird::Instance(new ExitThird("third"));
            ExitFirst::Instance(new ExitFirst("first-b")); // replacement: "first" goes now
            std::fputs("[exit]", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^\\[gone first\\]\\[exit\\]\\[gone second\\]\\[gone first-b\\]\\[gone third\\]$");
}
