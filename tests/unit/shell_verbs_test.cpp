// Explorer verbs: the rules that turn menu items and registry values into labels, verb names and
// icons, over a fake machine; and the verb thread's single waiting job.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "actions/shell_verbs.h"
#include "actions/verb_thread.h"
#include "core/text.h"
#include "platform/fake/fake_world.h"
#include "support/u16.h"

namespace {

// Copies at most 127 characters of each string with std::u16string_view::copy, which writes no
// terminator; the value-initialised ShellVerb supplies the zeros after a shorter copy.
ShellVerb verb(const char16_t* name, const char16_t* label) {
    ShellVerb v{};
    std::u16string_view(name).copy(v.verb, 127);
    std::u16string_view(label).copy(v.label, 127);
    return v;
}

// A single & is dropped and && becomes one literal &. For example, "&&&Edit" gives & from the
// first pair, then &E gives E, so the label is "&Edit". A trailing or lone & leaves nothing
// behind.
TEST(ShellVerbRules, LabelsLoseTheirAcceleratorMarks) {
    const struct {
        const char16_t* text;
        const char* label;
    } cases[] = {
        {u"&Open", "Open"},
        {u"Save && Exit", "Save & Exit"},
        {u"&&&Edit", "&Edit"},
        {u"Scan&", "Scan"},
        {u"&", ""},
        {u"\u7de8\u96c6(&E)", "\u7de8\u96c6(E)"},
    };
    for (const auto& c : cases) {
        char16_t out[kVerbLabelCap];
        // The returned count must match the length of what was written, so callers can use it
        // without measuring the output again.
        const size_t n = shell_verb_label_clean(c.text, out, kVerbLabelCap);
        EXPECT_EQ(u8(out), c.label) << u8(c.text);
        EXPECT_EQ(n, text_len(out));
    }
    // Cut to 127 characters, marks removed first.
    const std::u16string long_text = u"&" + std::u16string(200, u'x');
    // After the mark is dropped, 200 x's remain, so the count of 127 comes from the cut and not
    // from the input.
    char16_t out[kVerbLabelCap];
    EXPECT_EQ(shell_verb_label_clean(long_text, out, kVerbLabelCap), 127u);
}

// Names compare without regard to case, so "EDIT" repeats "edit" and "print" repeats "Print".
// Survivors close up in their original order, which leaves 5 entries as edit, Print, scan and a
// count of 3. A null array gives 0.
TEST(ShellVerbRules, DuplicateVerbNamesKeepTheFirst) {
    ShellVerb v[] = {verb(u"edit", u"Edit"), verb(u"Print", u"Print"), verb(u"EDIT", u"Edit again"),
                     verb(u"scan", u"Scan"), verb(u"print", u"Print twice")};
    ASSERT_EQ(shell_verbs_dedupe(v, 5), 3);
    EXPECT_EQ(u8(v[0].label), "Edit");
    EXPECT_EQ(u8(v[1].label), "Print");
    EXPECT_EQ(u8(v[2].verb), "scan");
    EXPECT_EQ(shell_verbs_dedupe(nullptr, 3), 0);
}

// A key is built as f or d, then the lowercased extension with its dot, then the verb with its
// case kept. The extension comes only from the last path part, so a root or a dotted folder gives
// none. A long extension is cut to 23 characters, the dot plus 22 letters, a through v.
TEST(ShellVerbRules, IconCacheKeys) {
    const struct {
        const char16_t* path;
        bool dir;
        const char16_t* verb;
        const char* key;
    } cases[] = {
        {u"C:\\Docs\\Report.TXT", false, u"edit", "f|.txt|edit"},
        {u"C:\\Docs\\Makefile", false, u"open", "f||open"},
        {u"C:\\Docs\\v1.2\\notes", false, u"open", "f||open"},  // a dot in a folder is no extension
        {u"C:\\Projects\\Site.Web", true, u"VSCode", "d|.web|VSCode"},
        {u"C:\\", true, u"find", "d||find"},
        {u"C:\\x.abcdefghijklmnopqrstuvwxyz", false, u"v", "f|.abcdefghijklmnopqrstuv|v"},  // 23 characters
    };
    for (const auto& c : cases) EXPECT_EQ(u8(shell_verb_icon_key(c.path, c.dir, c.verb)), c.key) << u8(c.path);
}

TEST(ShellVerbRules, ValuesTokensIndexesAndFolders) {
    // The second value case expands %SystemRoot% from this fake environment; %Missing% has no
    // entry, so it stays literal.
    FakeWorld world;
    world.env.set(u"SystemRoot", u"C:\\Windows");
    PlatformScope scope(world.platform());

    const struct {
        const char16_t* raw;
        const char* clean;
    } values[] = {
        {u"\"C:\\Tools\\app.exe\"  ", "C:\\Tools\\app.exe"},
        {u"%SystemRoot%\\System32\\imageres.dll,-5302", "C:\\Windows\\System32\\imageres.dll,-5302"},
        {u"\"C:\\Program Files\\App\\app.exe\",0", "C:\\Program Files\\App\\app.exe,0"},
        {u"%Missing%\\x.exe", "%Missing%\\x.exe"},
    };
    // Surrounding quotes go even when ",0" follows the closing quote, and trailing blanks are
    // trimmed.
    for (const auto& v : values) EXPECT_EQ(u8(shell_verb_clean_value(v.raw)), v.clean) << u8(v.raw);

    const struct {
        const char16_t* command;
        const char* token;
    } commands[] = {
        {u"\"C:\\Program Files\\App\\app.exe\" \"%1\"", "C:\\Program Files\\App\\app.exe"},
        {u"notepad.exe %1", "notepad.exe"},
        {u"  C:\\x.exe\t/a", "C:\\x.exe"},
        {u"\"C:\\unterminated", "C:\\unterminated"},
        {u"", ""},
    };
    // A quoted program runs to its closing quote and keeps its spaces, or to the end when the
    // quote is unterminated. An unquoted one ends at the first space or tab, after leading blanks
    // are skipped.
    for (const auto& c : commands) EXPECT_EQ(u8(shell_verb_first_token(c.command)), c.token) << u8(c.command);

    const struct {
        const char16_t* value;
        const char* file;
        bool has_index;
        int32_t index;
    } icons[] = {
        {u"C:\\a.dll,3", "C:\\a.dll", true, 3},
        {u"C:\\a.dll,-65535", "C:\\a.dll", true, -65535},
        {u"C:\\a.dll, 2", "C:\\a.dll", true, 2},
        {u"C:\\a.dll,65536", "C:\\a.dll,65536", false, 0},
        {u"C:\\a,b.dll", "C:\\a,b.dll", false, 0},
        {u"C:\\a.dll,", "C:\\a.dll,", false, 0},
        {u"C:\\a.exe", "C:\\a.exe", false, 0},
    };
    for (const auto& c : icons) {
        std::u16string_view file;
        // These start as 7 and true so that each case proves the split writes both outputs,
        // resetting them to 0 and false when no index is found.
        int32_t index = 7;
        bool has = true;
        // Only an integer after the last comma counts as an index: -65535 and " 2" are accepted.
        // 65536, "b.dll" and an empty tail are refused, and then the whole value stays the file
        // name.
        shell_verb_icon_split(c.value, &file, &index, &has);
        EXPECT_EQ(u8(file), c.file) << u8(c.value);
        EXPECT_EQ(has, c.has_index) << u8(c.value);
        EXPECT_EQ(index, c.index) << u8(c.value);
    }

    const struct {
        const char16_t* path;
        bool dir;
        const char* work;
    } dirs[] = {
        {u"C:\\Docs\\a.txt", false, "C:\\Docs"},
        {u"C:\\a.txt", false, "C:\\"},
        {u"C:\\Docs", true, "C:\\Docs"},
        {u"C:", true, "C:\\"},
        {u"\\\\server\\share\\f.txt", false, "\\\\server\\share"},
        {u"\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b\\a.txt", false, "\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b"},
        {u"name.txt", false, ""},
    };
    // A file gives its parent and a folder gives itself. Drive roots keep their backslash, so "C:"
    // becomes "C:\\", and a UNC file gives its share. A bare name with no separator gives an empty
    // string.
    for (const auto& d : dirs) EXPECT_EQ(u8(shell_verb_work_dir(d.path, d.dir)), d.work) << u8(d.path);
}

// The icon lookup over a fake registry and disk, with the system's icon and association checks
// played by the test.
class VerbIconTest : public ::testing::Test {
public:
    // Every file the lookups may probe is put on the fake disk here. The global hooks are
    // replaced, and a copy is kept so TearDown can put them back.
    void SetUp() override {
        world.env.set(u"SystemRoot", u"C:\\Windows");
        world.files.add_file(kDoc, "text");
        world.files.add_folder(u"C:\\Projects\\Site");
        for (const char16_t* exe : {u"C:\\Tools\\scan.exe", u"C:\\Tools\\edit.exe", u"C:\\Tools\\print.exe",
                                    u"C:\\Tools\\icons.dll", u"C:\\Code\\code.exe", u"C:\\Windows\\System32\\notepad.exe"})
            world.files.add_file(exe, "MZ");
        saved = shell_verb_system();
        ShellVerbSystem& s = shell_verb_system();
        // Only icons.dll at index 2 counts as an extractable icon, which lets cases choose between
        // success and fallback.
        s.icon_loads = [](const char16_t* file, int32_t index) {
            return std::u16string_view(file) == u"C:\\Tools\\icons.dll" && index == 2;
        };
        // For .txt and print, the icon answer names an absent file while the command names one
        // that exists, so the lookup has to fall back to the command. The counters are static so
        // this capture-less lambda can reach them.
        s.assoc_query = [](const char16_t* assoc, const char16_t* verb, bool command, std::u16string* out) {
            ++assoc_calls;
            assoc_seen = assoc;
            if (std::u16string_view(assoc) == u".txt" && std::u16string_view(verb) == u"print") {
                *out = command ? u"\"C:\\Tools\\print.exe\" /p \"%1\"" : u"C:\\Tools\\missing.exe";
                return true;
            }
            return false;
        };
        // The icon cache is global and outlives a test, so it is emptied before the first lookup
        // and again in TearDown.
        shell_verb_icon_cache_clear();
        assoc_calls = 0;
    }
    void TearDown() override {
        shell_verb_system() = saved;
        shell_verb_icon_cache_clear();
    }
    // Writes the Icon value and the default value of the command subkey under ClassesRoot; a null
    // argument leaves that value unset.
    void cls(const char16_t* key, const char16_t* icon, const char16_t* command) {
        if (icon) world.registry.set_string(RegistryRoot::ClassesRoot, key, u"Icon", icon);
        if (command) world.registry.set_string(RegistryRoot::ClassesRoot, std::u16string(key) + u"\\command", u"", command);
    }
    std::string icon(const char16_t* path, const char16_t* verb, const char16_t* label = u"") {
        return u8(shell_verb_icon(path, verb, label));
    }

    static constexpr const char16_t* kDoc = u"C:\\Docs\\report.txt";
    static inline int assoc_calls = 0;
    static inline std::u16string assoc_seen;
    FakeWorld world;
    // Members initialise in declaration order, so world exists before scope reads
    // world.platform(), and scope is destroyed first.
    PlatformScope scope{world.platform()};
    ShellVerbSystem saved;
};

TEST_F(VerbIconTest, RegistryClassesThenAssociationsThenNotepad) {
    // An Icon value with an index that extracts.
    cls(u"*\\shell\\scan", u"\"C:\\Tools\\icons.dll\",2", u"C:\\Tools\\scan.exe %1");
    // The quotes around the file are stripped, and the index is kept in the answer as
    // "file,index".
    EXPECT_EQ(icon(kDoc, u"scan"), "C:\\Tools\\icons.dll,2");
    // An index that yields no icon, or a missing file: the command's executable instead.
    cls(u"*\\shell\\scan2", u"C:\\Tools\\icons.dll,5", u"\"C:\\Tools\\scan.exe\" \"%1\"");
    // Index 5 fails the extraction check, so the first token of the command is used instead.
    EXPECT_EQ(icon(kDoc, u"scan2"), "C:\\Tools\\scan.exe");
    // No Icon value, only a command: its executable.
    cls(u"AllFilesystemObjects\\shell\\edit", nullptr, u"\"C:\\Tools\\edit.exe\" \"%1\"");
    EXPECT_EQ(icon(kDoc, u"edit"), "C:\\Tools\\edit.exe");
    // A command whose program is not there gives nothing from the registry.
    cls(u"*\\shell\\gone", nullptr, u"C:\\Tools\\gone.exe %1");
    // gone.exe is not on the fake disk, so neither the Icon value nor the command yields an
    // answer.
    EXPECT_EQ(icon(kDoc, u"gone"), "");
    // Folders look in their own classes.
    cls(u"Directory\\shell\\VSCode", u"\"C:\\Code\\code.exe\"", nullptr);
    EXPECT_EQ(icon(u"C:\\Projects\\Site", u"VSCode"), "C:\\Code\\code.exe");
    // VSCode is only registered under Directory.
    EXPECT_EQ(icon(kDoc, u"VSCode"), "") << "a file does not read the folder classes";

    // The association is asked by extension; its executable is missing, its command's is not.
    EXPECT_EQ(icon(kDoc, u"print"), "C:\\Tools\\print.exe");
    // The association is asked with the extension alone, not the full path.
    EXPECT_EQ(u8(assoc_seen), ".txt");

    // "Edit in Notepad" without any registry help.
    EXPECT_EQ(icon(kDoc, u"notepadedit", u"edit in notepad"), "C:\\Windows\\System32\\notepad.exe");
    // Only the label differs from the previous call, so the label is what selects the Notepad
    // fallback.
    EXPECT_EQ(icon(kDoc, u"other", u"Edit in Word"), "");
}

// Both files give the key f|.txt|print, so the second lookup is a cache hit and the call counter
// stays unchanged.
TEST_F(VerbIconTest, AnswersAreCachedAndOldOnesGiveWay) {
    EXPECT_EQ(icon(kDoc, u"print"), "C:\\Tools\\print.exe");
    const int calls = assoc_calls;
    EXPECT_EQ(icon(u"C:\\Other\\b.TXT", u"print"), "C:\\Tools\\print.exe") << "same type, same verb";
    EXPECT_EQ(assoc_calls, calls);
    // An empty answer is remembered too.
    EXPECT_EQ(icon(kDoc, u"nothing"), "");
    // An empty answer takes a slot as well, so a repeat of it makes no new association call
    // either.
    const int after_empty = assoc_calls;
    EXPECT_EQ(icon(kDoc, u"nothing"), "");
    EXPECT_EQ(assoc_calls, after_empty);

    // 96 newer entries overwrite the slots in turn, the print entry first.
    for (int i = 0; i < kVerbIconCacheSize; ++i) {
        // kVerbIconCacheSize distinct verbs give as many new keys; per the comment above, the
        // print entry is overwritten first.
        std::u16string name = u"v";
        name += u16(std::to_string(i));
        icon(kDoc, name.c_str());
    }
    const int before = assoc_calls;
    EXPECT_EQ(icon(kDoc, u"print"), "C:\\Tools\\print.exe");
    EXPECT_GT(assoc_calls, before) << "looked up again";
}

TEST_F(VerbIconTest, ListingCapsThenDropsDuplicatesAndAddsIcons) {
    // The variable is static so the capture-less list hook can record the max it was passed.
    static int asked_max;
    shell_verb_system().list = [](const char16_t*, ShellVerb* out, int32_t max) {
        asked_max = max;
        const ShellVerb all[] = {verb(u"edit", u"Edit"), verb(u"Edit", u"Edit 2"), verb(u"print", u"Print")};
        int32_t n = 0;
        for (const ShellVerb& v : all)
            if (n < max) out[n++] = v;
        return n;
    };
    cls(u"*\\shell\\edit", nullptr, u"C:\\Tools\\edit.exe");
    ShellVerb out[kShellVerbsMax];
    // 200 is more than the listing takes: the hook is asked for kShellVerbsMax. Then edit and Edit
    // collapse to one entry, and icons are filled because the last argument is true.
    ASSERT_EQ(shell_verbs_list(kDoc, out, 200, true), 2);
    EXPECT_EQ(asked_max, kShellVerbsMax);
    EXPECT_EQ(u8(out[0].icon), "C:\\Tools\\edit.exe");
    EXPECT_EQ(u8(out[1].icon), "C:\\Tools\\print.exe");
    // The hook fills only 2 slots, edit and Edit, which dedupe to 1. With false, no icon is looked
    // up.
    ASSERT_EQ(shell_verbs_list(kDoc, out, 2, false), 1) << "capped at 2, then one duplicate dropped";
    EXPECT_EQ(out[0].icon[0], 0);
    EXPECT_EQ(shell_verbs_list(u"", out, 8, false), 0);
    EXPECT_FALSE(shell_verb_invoke(kDoc, u"edit", nullptr)) << "no system to invoke with";
}

// A job whose run can be held until the test lets it go.
struct Gate {
    // Every field is read and written under m. running is set by held_run; released is what
    // held_run waits for.
    std::mutex m;
    std::condition_variable cv;
    bool running = false, released = false;
    std::vector<int32_t> ran, discarded;
};
// The run and discard callbacks receive only the job, so they reach the test's state through this
// global.
Gate* gate;

// Records the generation, signals that it has started, then blocks until released. The callback
// frees the job itself.
void held_run(VerbJob* job) {
    std::unique_lock<std::mutex> lock(gate->m);
    gate->ran.push_back(job->generation);
    gate->running = true;
    gate->cv.notify_all();
    gate->cv.wait(lock, [] { return gate->released; });
    verb_job_free(job);
}
// Discarded jobs are handed here and freed here, so each job is freed exactly once on either path.
void note_discard(VerbJob* job) {
    std::lock_guard<std::mutex> lock(gate->m);
    gate->discarded.push_back(job->generation);
    verb_job_free(job);
}

TEST(VerbThread, ANewJobReplacesTheWaitingOneWhichNeverRuns) {
    Gate g;
    gate = &g;
    // Restarting gives this test a fresh thread, whatever an earlier test left behind.
    verb_thread_restart();
    ASSERT_TRUE(verb_thread_post(verb_job_new(1, u"C:\\a.txt", u"file:.txt"), held_run, note_discard));
    {
        std::unique_lock<std::mutex> lock(g.m);
        // The test waits until job 1 is actually running, so that job 2 lands in the waiting slot
        // instead of being picked up at once.
        ASSERT_TRUE(g.cv.wait_for(lock, std::chrono::seconds(5), [&] { return g.running; }));
    }
    // Job 1 runs; 2 waits, then 3 takes its place.
    ASSERT_TRUE(verb_thread_post(verb_job_new(2, u"C:\\a.txt", u"file:.txt"), held_run, note_discard));
    ASSERT_TRUE(verb_thread_post(verb_job_new(3, u"C:\\b.txt", u"file:.txt"), held_run, note_discard));
    {
        std::lock_guard<std::mutex> lock(g.m);
        // The check runs right after the post returns and without waiting, so replacing job 2 has
        // already called the discard callback by then.
        EXPECT_EQ(g.discarded, std::vector<int32_t>{2});
        g.released = true;
        g.cv.notify_all();
    }
    // Polls for up to about 5 seconds, in steps of 10 ms, for job 3 to finish its run.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> lock(g.m);
            if (g.ran.size() == 2) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    {
        std::lock_guard<std::mutex> lock(g.m);
        EXPECT_EQ(g.ran, (std::vector<int32_t>{1, 3}));
    }

    // Stopping: a waiting job is discarded, and posts fail afterwards (the caller keeps the job).
    {
        std::lock_guard<std::mutex> lock(g.m);
        // The flags are reset so job 4 blocks in held_run like job 1 did.
        g.released = false;
        g.running = false;
    }
    ASSERT_TRUE(verb_thread_post(verb_job_new(4, u"C:\\a.txt", u"file:.txt"), held_run, note_discard));
    {
        std::unique_lock<std::mutex> lock(g.m);
        ASSERT_TRUE(g.cv.wait_for(lock, std::chrono::seconds(5), [&] { return g.running; }));
    }
    ASSERT_TRUE(verb_thread_post(verb_job_new(5, u"C:\\a.txt", u"file:.txt"), held_run, note_discard));
    // verb_thread_stop blocks until job 4 ends, so a second thread has to release the gate.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> lock(g.m);
        g.released = true;
        g.cv.notify_all();
    });
    verb_thread_stop();  // waits for job 4 to finish
    releaser.join();
    EXPECT_EQ(g.ran, (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(g.discarded, (std::vector<int32_t>{2, 5}));
    // After stop, a refused post leaves the job with the caller, so the test frees it.
    VerbJob* refused = verb_job_new(6, u"C:\\a.txt", u"file:.txt");
    EXPECT_FALSE(verb_thread_post(refused, held_run, note_discard));
    verb_job_free(refused);
    // Restarting leaves a working thread for later tests; gate is cleared because its Gate goes
    // out of scope.
    verb_thread_restart();
    gate = nullptr;
}

// verb_job_run works on the calling thread and posts two separate jobs. Phase 0 carries the labels
// with no icons; phase 1 carries the icons. wparam is the generation, and the receiver frees each
// job.
TEST(VerbThread, JobPostsLabelsThenIconsAndFreesWhatTheWindowRefuses) {
    FakeWorld world;
    world.files.add_file(u"C:\\Docs\\a.txt", "x");
    world.files.add_file(u"C:\\Tools\\edit.exe", "MZ");
    world.registry.set_string(RegistryRoot::ClassesRoot, u"*\\shell\\edit\\command", u"", u"C:\\Tools\\edit.exe \"%1\"");
    PlatformScope scope(world.platform());
    const ShellVerbSystem saved = shell_verb_system();
    shell_verb_icon_cache_clear();
    shell_verb_system().list = [](const char16_t*, ShellVerb* out, int32_t) {
        out[0] = verb(u"edit", u"Edit");
        out[1] = verb(u"print", u"Print");
        return 2;
    };
    // With the window open, posts succeed and ownership of each job passes to whoever takes the
    // message.
    world.window.open_window();
    verb_job_run(verb_job_new(7, u"C:\\Docs\\a.txt", u"file:.txt"));
    PostedMessage labels, icons;
    ASSERT_TRUE(world.window.take(labels));
    ASSERT_TRUE(world.window.take(icons));
    EXPECT_EQ(labels.message, WM_APP_VERBS);
    EXPECT_EQ(labels.wparam, 7u);
    auto* first = static_cast<VerbJob*>(labels.lparam);
    auto* second = static_cast<VerbJob*>(icons.lparam);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->phase, 0);
    EXPECT_EQ(first->count, 2);
    EXPECT_EQ(first->verbs[0].icon[0], 0) << "labels leave before icons are looked up";
    EXPECT_EQ(second->phase, 1);
    EXPECT_EQ(u8(second->verbs[0].icon), "C:\\Tools\\edit.exe");
    EXPECT_EQ(u8(second->type_key), "file:.txt");
    verb_job_free(first);
    verb_job_free(second);

    // No verbs: one answer, no icon pass. A closed window: the jobs are freed here (ASan watches).
    shell_verb_system().list = [](const char16_t*, ShellVerb*, int32_t) { return 0; };
    // With zero verbs only one message is posted, and the icon pass is skipped.
    verb_job_run(verb_job_new(8, u"C:\\Docs\\a.txt", u"file:.txt"));
    PostedMessage only;
    ASSERT_TRUE(world.window.take(only));
    EXPECT_EQ(static_cast<VerbJob*>(only.lparam)->count, 0);
    verb_job_free(static_cast<VerbJob*>(only.lparam));
    EXPECT_FALSE(world.window.take(only));
    // Once the window is closed, the posts fail and verb_job_run has to free its jobs; nothing is
    // left to take.
    world.window.close_window();
    shell_verb_system().list = [](const char16_t*, ShellVerb* out, int32_t) {
        out[0] = verb(u"edit", u"Edit");
        return 1;
    };
    verb_job_run(verb_job_new(9, u"C:\\Docs\\a.txt", u"file:.txt"));
    EXPECT_FALSE(world.window.take(only));

    // verb_job_new refuses an empty target and one of 300 characters, returning null.
    EXPECT_EQ(verb_job_new(1, u"", u"file:"), nullptr);
    EXPECT_EQ(verb_job_new(1, std::u16string(300, u'a').c_str(), u"file:"), nullptr) << "a target that does not fit";
    shell_verb_system() = saved;
    shell_verb_icon_cache_clear();
}

}  // namespace
