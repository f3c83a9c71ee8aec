/*
 * Records each shell call as one text line in log, appended under the mutex by note, then answers
 * from the script. The two execute calls and the exit codes are answered through take_locked,
 * lock, suspend and the recycle bin return fixed fields, search_path looks names up in a table,
 * and the program and elevated callbacks answer when a test sets them. Every line follows one
 * pattern, the API name followed by key=value pairs with strings in quotes, so tests can compare
 * calls as text.
 */
#include "platform/fake/fake_shell.h"


namespace {

// ASCII-only case folding, so search_path matches names without regard to letter case.
std::u16string upper(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return out;
}

// The log lines are built by appending only (GCC 12 at -O3 warns falsely about string
// concatenations that prepend).
std::u16string hex(uint32_t v) {
    // Eight digits cover any 32-bit value. Digits are produced lowest first and then appended in
    // reverse, so 31 becomes 0x1f and 0 becomes 0x0.
    char16_t digits[8];
    int n = 0;
    do {
        digits[n++] = u"0123456789abcdef"[v & 15];
        v >>= 4;
    } while (v);
    std::u16string out = u"0x";
    while (n) out += digits[--n];
    return out;
}

std::u16string num(int64_t v) {
    char16_t digits[20];
    int n = 0;
    // The negation is done in unsigned arithmetic, so the lowest int64 value converts without
    // overflow; 20 digits fit any 64-bit magnitude.
    uint64_t u = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    do {
        digits[n++] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    std::u16string out;
    if (v < 0) out += u'-';
    while (n) out += digits[--n];
    return out;
}

void add_quoted(std::u16string& out, std::u16string_view s) {
    out += u'"';
    out.append(s);
    out += u'"';
}

std::u16string call_text(std::u16string_view api, std::u16string_view verb, std::u16string_view file,
                         std::u16string_view parameters, std::u16string_view directory, int show) {
    std::u16string out(api);
    out.append(u" verb=");
    add_quoted(out, verb);
    out.append(u" file=");
    add_quoted(out, file);
    out.append(u" params=");
    add_quoted(out, parameters);
    out.append(u" dir=");
    add_quoted(out, directory);
    out.append(u" show=");
    out.append(num(show));
    return out;
}

}  // namespace

uint32_t FakeShell::execute(std::u16string_view verb, std::u16string_view file, std::u16string_view parameters,
                            std::u16string_view directory, int show) {
    note(call_text(u"ShellExecuteW", verb, file, parameters, directory, show));
    return take_locked<uint32_t>(execute_results, 42);
}

uint32_t FakeShell::execute_ex(const ShellExRequest& r) {
    std::u16string line = call_text(u"ShellExecuteExW", r.verb, r.file, r.parameters, r.directory, r.show);
    // mask is logged in hex; owner and item_list are logged as signed decimals.
    line.append(u" mask=").append(hex(r.mask));
    line.append(u" owner=").append(num(r.owner));
    line.append(u" idlist=").append(num(r.item_list));
    note(std::move(line));
    return take_locked<uint32_t>(execute_ex_results, 0);
}

void FakeShell::add_search_result(std::u16string_view name, std::u16string_view full) {
    // Keyed by upper-cased name, so a later add that differs only in case replaces the entry.
    search_results[upper(name)] = std::u16string(full);
}

uint32_t FakeShell::search_path(std::u16string_view name, std::u16string& out) {
    std::u16string line = u"SearchPathW ";
    add_quoted(line, name);
    note(std::move(line));
    out.clear();
    // On a miss, out stays cleared and the call returns 2.
    auto it = search_results.find(upper(name));
    if (it == search_results.end()) return 2;  // ERROR_FILE_NOT_FOUND
    out = it->second;
    return 0;
}

bool FakeShell::lock_workstation() {
    note(u"LockWorkStation");
    return lock_result;
}

bool FakeShell::set_suspend_state(bool hibernate, bool force, bool disable_wake_events) {
    std::u16string line = u"SetSuspendState hibernate=";
    // Each flag is logged as 0 or 1.
    line.append(num(hibernate)).append(u" force=").append(num(force));
    line.append(u" disable_wake=").append(num(disable_wake_events));
    note(std::move(line));
    return suspend_result;
}

int32_t FakeShell::empty_recycle_bin(uint32_t flags) {
    std::u16string line = u"SHEmptyRecycleBinW flags=";
    line.append(hex(flags));
    note(std::move(line));
    return recycle_result;
}

int32_t FakeShell::run_and_wait(std::u16string_view command_line) {
    std::u16string line = u"CreateProcessW ";
    add_quoted(line, command_line);
    note(std::move(line));
    // A program callback takes precedence over queued exit codes; its output is discarded here.
    if (program) {
        std::u16string ignored;
        return program(command_line, ignored);
    }
    return take_locked<int32_t>(exit_codes, 0);
}

int32_t FakeShell::run_and_capture(std::u16string_view command_line, std::u16string& output, size_t max_bytes) {
    std::u16string line = u"CreateProcessW+pipe ";
    add_quoted(line, command_line);
    note(std::move(line));
    output.clear();
    // Without a program, the output stays empty.
    if (!program) return take_locked<int32_t>(exit_codes, 0);
    int32_t code = program(command_line, output);
    // The cut counts string units: with max_bytes 4, an output of 10 units keeps its first 4.
    if (output.size() > max_bytes) output.resize(max_bytes);
    return code;
}

int32_t FakeShell::run_elevated_and_wait(std::u16string_view file, std::u16string_view parameters) {
    note(call_text(u"ShellExecuteExW+wait", u"runas", file, parameters, u"", 1));
    // Logged as a runas ShellExecuteExW with show 1; without an elevated callback the result is 1.
    return elevated ? elevated(file, parameters) : 1;
}

void FakeShell::note(std::u16string line) {
    // note is the only place this file writes log, so concurrent calls each append a whole line.
    std::lock_guard<std::mutex> hold(mutex_);
    log.push_back(std::move(line));
}
