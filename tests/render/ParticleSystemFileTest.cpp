/*
 * Checks the binary particle file: the byte layout of versions 204 and 203 built by
 * EncodeParticleFile, and loading into a ParticleSystem and saving back. It also checks reading
 * the older version, rejecting broken files with logged errors, bounding the stored capacity, and
 * failing a save that cannot create its file. Engine paths use backslashes, while TempDataTree is
 * addressed with forward slashes. The fixture recreates the sprite group and particle system
 * managers around each test and empties the message log, which the error tests read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemFile.h"
#include "engine/render/ParticleSystemManager.h"
#include "engine/render/SpriteGroupManager.h"
#include "render/support/TempDataTree.h"

using namespace LumoraEngine;
using RenderTests::TempDataTree;

namespace {

// Every field different, so a field read into the wrong place shows.
ParticleFileData DistinctData()
{
    ParticleFileData data;
    data.capacity = 37;
    ParticleEmitterParameters& p = data.parameters;
    p.cycleDuration = 2.5f;
    p.gravityOn = true;
    p.gravity = 3.25f;
    p.floorOn = true;
    p.floorHeight = -4.5f;
    p.bounceFactor = 0.625f;
    p.dieWhenStopped = false;
    p.stopThreshold = 0.125f;
    p.smoothEmission = false;
    // Values rise with the key index, so a key read into the wrong slot also shows; speed key 5,
    // for example, is 65.
    for (u32 i = 0; i < 6; ++i) {
        const f32 k = static_cast<f32>(i);
        p.emission[i] = 1.0f + k;
        p.lifetime[i] = 10.0f + k;
        p.lifetimeSpread[i] = 20.0f + k;
        p.direction[i] = Vector3(30.0f + k, 31.0f + k, 32.0f + k);
        p.directionSpread[i] = Vector3(40.0f + k, 41.0f + k, 42.0f + k);
        p.color[i] = Color(0.1f * k, 0.2f, 0.3f, 0.4f + 0.1f * k);
        p.size[i] = 50.0f + k;
        p.speed[i] = 60.0f + k;
        p.speedSpread[i] = 70.0f + k;
    }
    // Shape 1 with an uneven box; both come after all the keys in the file.
    data.emitterShape = 1;
    data.boxMin = Vector3(-1.0f, -2.0f, -3.0f);
    data.boxMax = Vector3(4.0f, 5.0f, 6.0f);
    return data;
}

// What a loaded system holds, in the file's form.
ParticleFileData DataOf(const ParticleSystem& system)
{
    // Built from the system's getters, so the loaded state can be encoded and compared byte for
    // byte with the source data.
    ParticleFileData data;
    data.capacity = system.GetCapacity();
    data.parameters = system.GetParameters();
    data.emitterShape = system.GetEmitterShape();
    data.boxMin = system.GetEmissionBox().GetMin();
    data.boxMax = system.GetEmissionBox().GetMax();
    return data;
}

bool LogHas(const std::wstring& text)
{
    // Scans every logged message for the text as a substring; an empty log gives false.
    const MessageManager* log = MessageManager::Instance();
    for (u32 i = 0; i < log->GetMessageCount(); ++i) {
        if (log->GetMessage(i).text.find(text) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

class ParticleSystemFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created in the reverse of the teardown order.
        SpriteGroupManager::Instance(new SpriteGroupManager());
        ParticleSystemManager::Instance(new ParticleSystemManager());
        // Loading errors are logged, so clearing keeps earlier tests' messages out of LogHas.
        MessageManager::Instance()->ClearMessages();
    }
    void TearDown() override
    {
        ParticleSystemManager::Instance(new ParticleSystemManager());
        SpriteGroupManager::Instance(new SpriteGroupManager());
    }

    TempDataTree m_tree{"particles"};
};

TEST_F(ParticleSystemFileTest, FileLayoutOfBothVersions)
{
    const ParticleFileData data = DistinctData();
    const std::vector<u8> v204 = EncodeParticleFile(data);
    const std::vector<u8> v203 = EncodeParticleFile(data, 203);
    ASSERT_EQ(v204.size(), ParticleFile::Size204);
    ASSERT_EQ(v203.size(), ParticleFile::Size203);
    // The first bytes hold the total size, low byte first: 453 is 0x1C5, so byte 0 is 0xC5 and
    // byte 1 is 1.
    EXPECT_EQ(v204[0], 453 & 0xFF);
    EXPECT_EQ(v204[1], 453 >> 8);
    // Bytes 4 to 8 hold the magic text, byte 9 the version and byte 13 the low byte of the
    // capacity 37.
    EXPECT_EQ(std::string(v204.begin() + 4, v204.begin() + 9), "LMPSF");
    EXPECT_EQ(v204[9], 204);
    EXPECT_EQ(v204[13], 37);
    EXPECT_EQ(v204[21], 1);  // gravity on
    EXPECT_EQ(v204[35], 0);  // die when stopped
    // Version 204 carries six extra four-byte speed spread keys, 24 bytes, so the shape sits at
    // 425 instead of 401.
    EXPECT_EQ(v204[425], 1); // shape after the speed spread keys
    EXPECT_EQ(v203[401], 1); // shape right after the speed keys
    // Everything before the speed spread keys is the same in both.
    EXPECT_TRUE(std::equal(v204.begin() + 13, v204.begin() + 401, v203.begin() + 13));
}

TEST_F(ParticleSystemFileTest, LoadThenSaveKeepsEveryFieldAndComputesTheCapacity)
{
    const ParticleFileData data = DistinctData();
    m_tree.WriteFile("fx/spark.psf", EncodeParticleFile(data));

    std::unique_ptr<ParticleSystem> system(ParticleSystem::Load("fx\\spark.psf", nullptr, false));
    EXPECT_EQ(system->GetName(), "fx\\spark.psf");
    // Every field survives the load, including the stored capacity 37.
    EXPECT_EQ(EncodeParticleFile(DataOf(*system)), EncodeParticleFile(data));
    // A loaded system starts stopped, at time 0.
    EXPECT_FALSE(system->IsRunning());
    EXPECT_EQ(system->GetTime(), 0.0f);

    // Passing false writes only the .psf, so no .srf appears beside it.
    ASSERT_TRUE(system->Save(L"out\\spark.psf", false));
    ParticleFileData expected = data;
    // Save writes the capacity the parameters need, not the 37 that was read, so only that field
    // differs from the source data.
    expected.capacity = system->ComputeCapacity();
    EXPECT_EQ(m_tree.ReadFile("out/spark.psf"), EncodeParticleFile(expected));
    EXPECT_FALSE(std::filesystem::exists(m_tree.PathOf("out/spark.srf")));

    std::unique_ptr<ParticleSystem> again(ParticleSystem::Load("out\\spark.psf", nullptr, false));
    EXPECT_EQ(EncodeParticleFile(DataOf(*again)), EncodeParticleFile(expected));
}

TEST_F(ParticleSystemFileTest, OldVersionReadsWithoutSpeedSpreadAndIsSavedAsTheCurrentOne)
{
    ParticleFileData data = DistinctData();
    m_tree.WriteFile("old.psf", EncodeParticleFile(data, 203));
    std::unique_ptr<ParticleSystem> system(ParticleSystem::Load("old.psf", nullptr, false));
    // Version 203 has no speed spread keys, so all six read as 0 while later fields still land
    // right: speed key 5 is 60 + 5 and the box max z is 6.
    for (f32 spread : system->GetParameters().speedSpread) {
        EXPECT_EQ(spread, 0.0f);
    }
    EXPECT_EQ(system->GetParameters().speed[5], 65.0f);
    EXPECT_EQ(system->GetEmitterShape(), 1);
    EXPECT_EQ(system->GetEmissionBox().GetMax().z, 6.0f);

    // The copy is saved in the current layout, 453 bytes at version 204.
    ASSERT_TRUE(system->Save(L"new.psf", false));
    const std::vector<u8> saved = m_tree.ReadFile("new.psf");
    ASSERT_EQ(saved.size(), 453u);
    EXPECT_EQ(saved[9], 204);
}

TEST_F(ParticleSystemFileTest, BrokenFilesFailWithTheirMessageAndTheManagerStandsInAGenericEffect)
{
    const std::vector<u8> good = EncodeParticleFile(DistinctData());
    // A copy of the good file with one byte changed.
    auto patched = [&](std::size_t offset, u8 value) {
        std::vector<u8> bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    // Cut to 300 bytes with the size field set to match, so only the missing data can make the
    // load fail.
    std::vector<u8> truncated(good.begin(), good.begin() + 300);
    truncated[0] = 44; // 300 = 0x12C: the size field agrees with the length
    truncated[1] = 1;
    // One byte longer than its size field says.
    std::vector<u8> longer = good;
    longer.push_back(0);

    struct Case {
        const char* what;
        std::vector<u8> bytes;
        std::wstring message;
    };
    // Each case names the text its error must contain. Broken layouts report the format, bad
    // versions report the current version, and short files name at least the file.
    const Case cases[] = {
        {"size field", patched(0, 0x00), L"Incorrect 'bad.psf' file format"},
        {"longer than the size field", longer, L"Incorrect 'bad.psf' file format"},
        {"magic", patched(8, 'G'), L"Incorrect 'bad.psf' file format"},
        {"version 205", patched(9, 205), L"Incorrect 'bad.psf' format version, current is 204"},
        {"version 202", patched(9, 202), L"Incorrect 'bad.psf' format version, current is 204"},
        {"truncated", truncated, L"bad.psf"},
        {"empty", std::vector<u8>(), L"bad.psf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_tree.WriteFile("bad.psf", c.bytes);
        MessageManager::Instance()->ClearMessages();
        // Load must throw an Error that is not a FileError, carrying the case's text and logged;
        // returning normally is a failure.
        try {
            std::unique_ptr<ParticleSystem> system(ParticleSystem::Load("bad.psf", nullptr, false));
            ADD_FAILURE() << "loaded";
        } catch (const FileError&) {
            ADD_FAILURE() << "a FileError escaped";
        } catch (const Error& error) {
            EXPECT_NE(error.GetMessage().find(c.message), std::wstring::npos) << WideToString(error.GetMessage());
            EXPECT_TRUE(LogHas(error.GetMessage()));
        }

        ParticleSystem* standIn = ParticleSystemManager::Instance()->LoadParticleSystem("bad.psf", nullptr, false);
        EXPECT_EQ(standIn->GetCapacity(), 100u);
        EXPECT_TRUE(standIn->GetParameters().gravityOn);
        EXPECT_EQ(standIn->GetParameters().emission[0], 10.0f);
        EXPECT_EQ(ParticleSystemManager::Instance()->GetSystems().back(), standIn);
    }

    std::unique_ptr<ParticleSystem> missing(
        ParticleSystemManager::Instance()->LoadParticleSystemUnowned("nothing\\here.psf", nullptr, false));
    EXPECT_EQ(missing->GetCapacity(), 100u);
}

TEST_F(ParticleSystemFileTest, StoredCapacityIsBounded)
{
    // Stored capacities are clamped to 1 through 16384: 0 becomes 1, while 16385 and 0xFFFFFFFF
    // become 16384.
    const u32 stored[] = {0, 1, 16384, 16385, 0xFFFFFFFFu};
    const u32 used[] = {1, 1, 16384, 16384, 16384};
    for (u32 i = 0; i < 5; ++i) {
        ParticleFileData data;
        data.capacity = stored[i];
        m_tree.WriteFile("cap.psf", EncodeParticleFile(data));
        std::unique_ptr<ParticleSystem> system(ParticleSystem::Load("cap.psf", nullptr, false));
        EXPECT_EQ(system->GetCapacity(), used[i]) << stored[i];
    }
}

TEST_F(ParticleSystemFileTest, SavingWhereNoFileCanBeMadeFails)
{
    // A plain file named blocker stands where a directory is needed, so blocker\x.psf cannot be
    // created.
    m_tree.WriteFile("blocker", {1, 2, 3});
    ParticleSystem system(4, nullptr, nullptr, false);
    // Save reports the failure by returning false and logging a message, not by throwing.
    EXPECT_FALSE(system.Save(L"blocker\\x.psf", false));
    EXPECT_GT(MessageManager::Instance()->GetMessageCount(), 0u);
}

} // namespace
