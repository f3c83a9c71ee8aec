/*
 * Keeps a per-user logon task in Task Scheduler pointing at this executable, driving schtasks.exe
 * by its full path. Creating it builds the task XML, writes it as UTF-16 with a byte-order mark to
 * a fresh temporary file, registers it and deletes the file. The path the task runs is read back
 * from the queried XML and compared with this executable's path, which is how an outdated task is
 * detected. When a plain attempt fails, this executable is rerun elevated with a switch that
 * reaches logon_task_run_switch. On the window thread, a small state machine sends queries and
 * changes to background work and runs callbacks once the new state is known.
 */
#include "actions/logon_task.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/background.h"
#include "core/text.h"
#include "core/utf.h"
#include "platform/platform.h"

namespace {

constexpr const char16_t* kTaskName = u"Kestrune";
constexpr size_t kXmlCap = 4096;
// Upper bound handed to run_and_capture for the /query /xml output.
constexpr size_t kQueryOutputMax = 8191;
constexpr const char16_t* kFailed = u"Failed (access denied or cancelled). Run Kestrune as administrator once, then try again.";

LogonTaskPrompts g_prompts;

// With no ask prompt set the answer is no, so a toggle never creates or removes a task; only the
// outdated rewrite, which does not ask, still goes ahead.
bool ask(const char16_t* text) { return g_prompts.ask && g_prompts.ask(text); }
void tell(const char16_t* text) {
    if (g_prompts.tell) g_prompts.tell(text);
}

// schtasks.exe by its full path: a bare name would also find a copy planted beside the launcher
// or in the current folder.
std::u16string schtasks() {
    std::u16string system = os_files().known_folder(KnownFolder::System);
    if (system.empty()) return {};
    // Adds exactly one separator between the folder and the file name.
    if (system.back() != u'\\') system += u'\\';
    // Quoted, so a system path with spaces stays a single program name on the command line.
    return u"\"" + system + u"schtasks.exe\"";
}

int32_t schtasks_run(std::u16string_view arguments) {
    std::u16string exe = schtasks();
    // -1 when the system folder is unknown; callers count any nonzero code as failure.
    if (exe.empty()) return -1;
    return os_shell().run_and_wait(exe + u" " + std::u16string(arguments));
}

std::u16string task_arg() { return u"/tn \"" + std::u16string(kTaskName) + u"\""; }

// A name in the temporary folder that nobody could have planted in advance; written with
// CREATE_NEW, so an existing file (or link) of that name is never followed.
std::u16string fresh_temp_name(const std::u16string& folder, int attempt) {
    // The attempt number goes into the high bits, so each retry within the same tick still gives a
    // different name.
    uint64_t seed = os_clock().tick_ms() * 0x9E3779B97F4A7C15ull ^ os_clock().now_filetime() ^
                    (static_cast<uint64_t>(attempt) << 48) ^ reinterpret_cast<uintptr_t>(&folder);
    char hex[17];
    // Sixteen hex digits plus the terminating NUL fill hex exactly.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(seed));
    return folder + u"KestruneTask-" + utf8_to_utf16(hex) + u".xml";
}

std::string utf16le_with_bom(std::u16string_view text) {
    // FF FE marks little-endian UTF-16; each code unit is then written low byte first, so u'<'
    // (0x003C) becomes 3C 00.
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    for (char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

bool elevated(bool install) {
    std::u16string self = os_files().module_path();
    if (self.empty()) return false;
    // The elevated copy handles the switch and exits with 0 on success; any other code, or no
    // module path, counts as failure.
    return os_shell().run_elevated_and_wait(self, install ? u"--install-task" : u"--remove-task") == 0;
}

}  // namespace

std::u16string xml_escape(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::u16string xml_unescape(std::u16string_view text) {
    struct Entity {
        std::u16string_view name;
        char16_t c;
    };
    constexpr Entity kEntities[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    std::u16string out;
    // A single pass that never rescans its output: "&amp;lt;" becomes "&lt;", not "<".
    for (size_t i = 0; i < text.size();) {
        bool done = false;
        if (text[i] == u'&') {
            for (const Entity& e : kEntities)
                if (text.substr(i, e.name.size()) == e.name) {
                    out += e.c;
                    i += e.name.size();
                    done = true;
                    break;
                }
        }
        if (!done) out += text[i++];
    }
    return out;
}

std::u16string logon_task_xml(std::u16string_view exe_path, std::u16string_view user_sid) {
    if (exe_path.empty() || user_sid.empty()) return {};
    const std::u16string path = xml_escape(exe_path);
    const std::u16string sid = xml_escape(user_sid);
    // Trigger and principal name this user only: a task for every user would run this user's
    // executable, which this user can replace, in everybody's session.
    const std::u16string lines[] = {
        u"<Task version=\"1.4\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">",
        u" <RegistrationInfo>",
        u"  <Author>Kestrune</Author>",
        u"  <URI>\\Kestrune</URI>",
        u" </RegistrationInfo>",
        u" <Triggers>",
        u"  <LogonTrigger>",
        u"   <UserId>" + sid + u"</UserId>",
        u"  </LogonTrigger>",
        u" </Triggers>",
        u" <Principals>",
        u"  <Principal id=\"Author\">",
        u"   <UserId>" + sid + u"</UserId>",
        u"   <LogonType>InteractiveToken</LogonType>",
        u"   <RunLevel>LeastPrivilege</RunLevel>",
        u"  </Principal>",
        u" </Principals>",
        u" <Settings>",
        u"  <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>",
        u"  <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
        u"  <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>",
        u"  <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>",
        u" </Settings>",
        u" <Actions Context=\"Author\">",
        u"  <Exec>",
        u"   <Command>\"" + path + u"\"</Command>",
        u"  </Exec>",
        u" </Actions>",
        u"</Task>",
    };
    std::u16string xml;
    // Each line ends in CR LF.
    for (const std::u16string& line : lines) xml += line + u"\r\n";
    // Built whole or not at all: nothing may be cut off.
    if (xml.size() >= kXmlCap) return {};
    return xml;
}

std::u16string logon_task_command_in(std::u16string_view xml) {
    size_t open = xml.find(u"<Command>");
    if (open == std::u16string_view::npos) return {};
    // 9 is the length of "<Command>".
    open += 9;
    size_t close = xml.find(u"</Command>", open);
    // An empty <Command></Command> gives an empty result, the same as no command at all.
    if (close == std::u16string_view::npos || close == open) return {};
    // At most 1023 characters are taken before entities are decoded.
    std::u16string command = xml_unescape(xml.substr(open, std::min<size_t>(close - open, 1023)));
    // Strips the one pair of quotes that logon_task_xml puts around the path.
    if (command.size() >= 2 && command.front() == u'"' && command.back() == u'"') command = command.substr(1, command.size() - 2);
    return command;
}

// Any nonzero exit code, including not finding schtasks.exe, counts as no task.
bool logon_task_exists() { return schtasks_run(u"/query " + task_arg()) == 0; }

bool logon_task_command(std::u16string& out) {
    out.clear();
    std::u16string exe = schtasks();
    if (exe.empty()) return false;
    std::u16string output;
    // The exit code is ignored: when the query fails, the output holds no <Command> and out stays
    // empty.
    os_shell().run_and_capture(exe + u" /query " + task_arg() + u" /xml", output, kQueryOutputMax);
    out = logon_task_command_in(output);
    return !out.empty();
}

bool logon_task_is_current() {
    // Every case that cannot be decided answers true, so a task is only called stale on a
    // confirmed mismatch.
    if (!logon_task_exists()) return true;
    std::u16string command;
    if (!logon_task_command(command)) return true;
    std::u16string self = os_files().module_path();
    if (self.empty()) return true;
    return text_equal_ci(command, self);
}

bool logon_task_write(bool create) {
    // /f deletes without asking for confirmation.
    if (!create) return schtasks_run(u"/delete " + task_arg() + u" /f") == 0;
    const std::u16string self = os_files().module_path();
    if (self.empty()) return false;
    const std::u16string xml = logon_task_xml(self, os_shell().user_sid());
    if (xml.empty()) return false;
    std::u16string folder = os_files().temp_folder();
    // The 34 covers the separator and the 33-character name ("KestruneTask-", 16 hex digits,
    // ".xml"), keeping the full path under 260.
    if (folder.empty() || folder.size() + 34 >= 260) return false;
    if (folder.back() != u'\\') folder += u'\\';
    const std::string bytes = utf16le_with_bom(xml);
    std::u16string file;
    // Up to 8 names: a name that already exists moves on to the next one, and any other write
    // error gives up.
    for (int attempt = 0; attempt < 8 && file.empty(); ++attempt) {
        std::u16string name = fresh_temp_name(folder, attempt);
        uint32_t rc = os_files().write_new(name, bytes);
        if (rc == win::kOk) file = name;
        else if (rc != win::kErrFileExists && rc != win::kErrAlreadyExists) return false;
    }
    if (file.empty()) return false;
    // /f replaces an existing task of that name, which is how an outdated task gets rewritten.
    int32_t code = schtasks_run(u"/create " + task_arg() + u" /xml \"" + file + u"\" /f");
    // The temporary file is removed whether or not the registration succeeded.
    os_files().remove(file);
    return code == 0;
}

LogonTaskStatus logon_task_status() {
    LogonTaskStatus s;
    s.exists = logon_task_exists();
    if (s.exists) {
        std::u16string command, self = os_files().module_path();
        // Outdated only when the command was read, this path is known and the two differ.
        s.outdated = logon_task_command(command) && !self.empty() && !text_equal_ci(command, self);
    }
    return s;
}

void logon_task_prompts_set(const LogonTaskPrompts& prompts) { g_prompts = prompts; }

namespace {

// The last answer and what is under way; window thread only.
LogonTaskStatus g_status{false, false, false};
bool g_status_asked = false;  // a look-up is out
bool g_toggling = false;      // a change is being made
bool g_toggle_wanted = false; // Enter came before the first answer
// g_status_then runs once, after the next status answer; g_toggle_then is moved into it when a
// change finishes.
void (*g_status_then)() = nullptr;
void (*g_toggle_then)() = nullptr;

void toggle_step();

// At most one look-up is out at a time. The shared answer outlives the call and is read in the
// completion on the window thread. If posting fails, g_status_asked stays false, so a later call
// can try again.
void status_ask() {
    if (g_status_asked) return;
    auto answer = std::make_shared<LogonTaskStatus>();
    g_status_asked = background_post([answer] { *answer = logon_task_status(); },
                                     [answer] {
                                         g_status_asked = false;
                                         g_status = *answer;
                                         g_status.known = true;
                                         void (*then)() = nullptr;
                                         // The callback is taken out before it runs, so a callback
                                         // that queues a new look-up registers a fresh one.
                                         std::swap(then, g_status_then);
                                         // A toggle pressed before the first answer now runs,
                                         // before the callback.
                                         if (g_toggle_wanted) {
                                             g_toggle_wanted = false;
                                             toggle_step();
                                         }
                                         if (then) then();
                                     });
}

// A change made in the background: the notice, then a fresh answer for the row.
void change_in_background(std::function<bool()> change, const char16_t* success) {
    auto ok = std::make_shared<bool>(false);
    g_toggling = background_post([ok, change] { *ok = change(); },
                                 [ok, success] {
                                     g_toggling = false;
                                     tell(*ok ? success : kFailed);
                                     // The toggle's callback waits for the fresh state that the
                                     // following look-up brings back.
                                     if (g_toggle_then) g_status_then = g_toggle_then;
                                     status_ask();
                                 });
}

// Plain rewrite first; the elevated rewrite only counts once the task exists and points at this
// executable.
bool rewrite_outdated() { return logon_task_write(true) || (elevated(true) && logon_task_exists() && logon_task_is_current()); }

// Elevated success is confirmed by the task's presence matching the wanted state.
bool write_or_elevate(bool create) { return logon_task_write(create) || (elevated(create) && logon_task_exists() == create); }

const char16_t* question(bool create) {
    return create ? u"Start Kestrune automatically at log on? (creates a Windows Task Scheduler task)"
                  : u"Stop starting Kestrune at log on? (removes the Windows Task Scheduler task)";
}

const char16_t* success_text(bool create) {
    return create ? u"Kestrune will start automatically at log on." : u"The log on task was removed.";
}

void toggle_step() {
    if (g_toggling) return;
    if (!g_status.known) {
        g_toggle_wanted = true;
        status_ask();
        return;
    }
    // A stale task is rewritten without asking the user.
    if (g_status.exists && g_status.outdated) {
        change_in_background(rewrite_outdated, u"The log on task now starts this version.");
        return;
    }
    const bool create = !g_status.exists;
    if (!ask(question(create))) return;
    change_in_background([create] { return write_or_elevate(create); }, success_text(create));
}

}  // namespace

LogonTaskStatus logon_task_status_cached(bool refresh, void (*then)()) {
    // Inline query; then is not called on this path.
    if (!background_running()) return logon_task_status();
    if (refresh || !g_status.known) {
        if (then) g_status_then = then;
        status_ask();
    }
    // May be the previous answer until the queued look-up completes.
    return g_status;
}

void logon_task_status_clear() {
    g_status = LogonTaskStatus{false, false, false};
    // Also drops in-flight flags; a completion already posted still arrives and sets g_status.
    g_status_asked = g_toggling = g_toggle_wanted = false;
    g_status_then = g_toggle_then = nullptr;
}

void logon_task_toggle(void (*then)()) {
    if (background_running()) {
        g_toggle_then = then;
        toggle_step();
        return;
    }
    // Same decisions as toggle_step, made synchronously on the calling thread.
    LogonTaskStatus s = logon_task_status();
    if (s.exists && s.outdated) {
        tell(rewrite_outdated() ? u"The log on task now starts this version." : kFailed);
        return;
    }
    const bool create = !s.exists;
    if (!ask(question(create))) return;
    const bool ok = write_or_elevate(create);
    tell(ok ? success_text(create) : kFailed);
}

void logon_task_refresh() {
    auto work = [] {
        LogonTaskStatus s = logon_task_status();
        // Only the unelevated rewrite, with no prompt and no notice.
        if (s.exists && s.outdated) logon_task_write(true);
    };
    // Runs inline when the work could not be posted.
    if (!background_post(work)) work();
}

// Exit code 0 on success, 1 on failure.
int logon_task_run_switch(bool install) { return logon_task_write(install) ? 0 : 1; }
