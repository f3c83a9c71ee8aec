/*
 * Tests where data files are placed and how they are prepared, against a fake world whose
 * environment, drives, folders, known folders and module path each test sets up. The fixture's
 * path helper calls data_file_path and turns failure into "<fail>". The resolution order the tests
 * expect is a usable KESTRUNE_DATA_DIR, then the roaming folder's "Kestrune", then the
 * executable's folder, else failure. Later tests cover the capacity limits, moving a legacy file
 * aside, and data_files_ensure creating files and removing leftover temporaries.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/data_dir.h"
#include "store/data_files.h"
#include "unit/store_fixture.h"

namespace {

class DataDirTest : public ::testing::Test {
protected:
    // Stores are reset both before and after each test, so cached state from one test never
    // reaches the next.
    void SetUp() override { StoreTest::reset_stores(); }
    void TearDown() override { StoreTest::reset_stores(); }
    // The buffer is twice the default capacity, so a test can pass a smaller capacity and check
    // the limit without overrunning.
    std::string path(const char16_t* name, size_t capacity = kDataPathCapacity) {
        char16_t out[kDataPathCapacity * 2];
        if (data_file_path(name, out, capacity) != 0) return "<fail>";
        return u8(out);
    }
    FakeWorld w;
    // Declared after w, so it is built after the fake world and destroyed before it; the platform
    // stays valid while installed.
    PlatformScope s{w.platform()};
};

const char16_t* kRoaming = u"C:\\Users\\user\\AppData\\Roaming";

TEST_F(DataDirTest, ResolutionOrder) {
    w.files.set_known_folder(KnownFolder::RoamingAppData, kRoaming);
    w.files.add_folder(kRoaming);
    // Unset: the roaming folder's "Kestrune", created on the way.
    EXPECT_EQ(path(u"history.dat"), "C:\\Users\\user\\AppData\\Roaming\\Kestrune\\history.dat");
    EXPECT_TRUE(w.files.attributes(u"C:\\Users\\user\\AppData\\Roaming\\Kestrune") & win::kAttrDirectory);

    // Set: that folder, created one level deep (a missing parent is not created but still used).
    w.env.set(u"KESTRUNE_DATA_DIR", u"D:\\Data\\Kestrune");
    w.files.add_drive(u'D');
    EXPECT_EQ(path(u"history.dat"), "D:\\Data\\Kestrune\\history.dat");
    // The path still resolves even though D:\Data itself was not created.
    EXPECT_EQ(w.files.attributes(u"D:\\Data"), win::kInvalidAttributes);
    w.env.set(u"KESTRUNE_DATA_DIR", u"D:\\Data");
    EXPECT_EQ(path(u"history.dat"), "D:\\Data\\history.dat");
    EXPECT_TRUE(w.files.attributes(u"D:\\Data") & win::kAttrDirectory);
    // A trailing backslash gives no doubled separator.
    w.env.set(u"KESTRUNE_DATA_DIR", u"D:\\Data\\");
    EXPECT_EQ(path(u"history.dat"), "D:\\Data\\history.dat");
    // An empty value counts as unset.
    w.env.set(u"KESTRUNE_DATA_DIR", u"");
    EXPECT_EQ(path(u"x"), "C:\\Users\\user\\AppData\\Roaming\\Kestrune\\x");

    // Too long for MAX_PATH: the next step is tried.
    w.env.set(u"KESTRUNE_DATA_DIR", cat16(u"C:\\", std::u16string(250, u'd')));
    EXPECT_EQ(path(u"history.dat"), "C:\\Users\\user\\AppData\\Roaming\\Kestrune\\history.dat");
    w.env.set(u"KESTRUNE_DATA_DIR", cat16(u"C:\\", std::u16string(243, u'd')));  // 246 + 11 + 2 = 259 fits
    // 3 + 243 = 246 for the folder, plus the separator and 11 for the name, gives 258 characters.
    EXPECT_EQ(path(u"history.dat").size(), 258u);

    // No usable folder: beside the executable.
    w.env.set(u"KESTRUNE_DATA_DIR", std::nullopt);
    // The roaming folder is too long as well, so the executable's folder is used.
    w.files.set_known_folder(KnownFolder::RoamingAppData, cat16(u"C:\\", std::u16string(250, u'r')));
    w.files.set_module_path(u"C:\\Tools\\kestrune.exe");
    EXPECT_EQ(path(u"history.dat"), "C:\\Tools\\history.dat");
    w.files.set_module_path(cat16(u"C:\\", std::u16string(250, u'm'), u"\\k.exe"));
    // The module's folder is too long too, so every step fails.
    EXPECT_EQ(path(u"history.dat"), "<fail>");
    w.files.set_module_path(u"nomodule");
    // A module path with no folder part also fails.
    EXPECT_EQ(path(u"history.dat"), "<fail>");
}

TEST_F(DataDirTest, DirectoryAndCapacity) {
    w.env.set(u"KESTRUNE_DATA_DIR", u"C:\\KData");
    char16_t out[kDataPathCapacity];
    ASSERT_EQ(data_dir_path(out, kDataPathCapacity), 0);
    EXPECT_EQ(u8(out), "C:\\KData");
    EXPECT_EQ(data_dir_path(out, 8), -1);  // "C:\KData" needs 9 units with its terminator
    EXPECT_EQ(data_dir_path(out, 9), 0);
    // "C:\KData\a.dat" is 14 units and needs 15 with its terminator; 12 is too few.
    EXPECT_EQ(path(u"a.dat", 12), "<fail>");
    EXPECT_EQ(path(u"a.dat", 15), "C:\\KData\\a.dat");
    ASSERT_EQ(data_dir_file(u"settings.dat", out, kDataPathCapacity), 0);
    EXPECT_EQ(u8(out), "C:\\KData\\settings.dat");
}

TEST_F(DataDirTest, LegacyRetireMovesAsideOnceAndNeverOverwritesABackup) {
    w.env.set(u"KESTRUNE_DATA_DIR", u"C:\\KData");
    w.files.add_file(u"C:\\KData\\history.json", "new");
    // history.json exists, so it is renamed to history.json.bak.
    legacy_file_retire(u"history.dat", u"history.json");
    EXPECT_EQ(w.files.attributes(u"C:\\KData\\history.json"), win::kInvalidAttributes);
    EXPECT_EQ(*w.files.contents(u"C:\\KData\\history.json.bak"), "new");
    w.files.add_file(u"C:\\KData\\history.json", "newer");
    // Because history.json.bak already exists, the second call leaves both the backup and the new
    // history.json untouched.
    legacy_file_retire(u"history.dat", u"history.json");
    EXPECT_EQ(*w.files.contents(u"C:\\KData\\history.json.bak"), "new");
    EXPECT_EQ(*w.files.contents(u"C:\\KData\\history.json"), "newer");
}

TEST_F(DataDirTest, EnsureCreatesTheFilesInTheChosenFolder) {
    w.env.set(u"KESTRUNE_DATA_DIR", u"C:\\KData");
    data_files_ensure();
    EXPECT_EQ(*w.files.contents(u"C:\\KData\\quick_access.dat"), "\xEF\xBB\xBF# Kestrune data v1\r\n");
    EXPECT_EQ(*w.files.contents(u"C:\\KData\\history.dat"), "\xEF\xBB\xBF# Kestrune data v1\r\n");
}

// A process ended between writing "<file>.tmp" and moving it into place: the next start reads the
// final file as it was and removes the leftover; other files and a folder of that name stay.
TEST_F(DataDirTest, EnsureReadsTheFinalFilesAndRemovesLeftoverTemporaries) {
    w.env.set(u"KESTRUNE_DATA_DIR", u"C:\\KData");
    w.files.add_folder(u"C:\\KData");
    // A complete pin record; the final file must keep exactly these bytes.
    const std::string pins = "\xEF\xBB\xBF# Kestrune data v1\r\n\r\n[pin]\r\npath=C:\\\\kept.txt\r\nparam=\r\ntitle=kept\r\nsub=\r\nact=1\r\n";
    w.files.add_file(u"C:\\KData\\quick_access.dat", pins);
    // A temporary cut off mid-record, as if the write had stopped partway.
    w.files.add_file(u"C:\\KData\\quick_access.dat.tmp", "\xEF\xBB\xBF# Kestrune data v1\r\n\r\n[pin]\r\npath=C:\\\\ha");
    w.files.add_file(u"C:\\KData\\history.dat.tmp", "");
    w.files.add_file(u"C:\\KData\\menu_usage.dat.tmp", "3\tact:5\r\n");
    // A folder named like a temporary is not a file and must stay.
    w.files.add_folder(u"C:\\KData\\settings.dat.tmp");
    // A .tmp whose base is not a data file is left alone.
    w.files.add_file(u"C:\\KData\\notes.txt.tmp", "mine");
    data_files_ensure();
    EXPECT_EQ(*w.files.contents(u"C:\\KData\\quick_access.dat"), pins);
    for (const char16_t* gone : {u"C:\\KData\\quick_access.dat.tmp", u"C:\\KData\\history.dat.tmp",
                                 u"C:\\KData\\menu_usage.dat.tmp"})
        EXPECT_EQ(w.files.attributes(gone), win::kInvalidAttributes) << u8(gone);
    EXPECT_NE(w.files.attributes(u"C:\\KData\\settings.dat.tmp") & win::kAttrDirectory, 0u);
    EXPECT_EQ(*w.files.contents(u"C:\\KData\\notes.txt.tmp"), "mine");
}

}  // namespace
