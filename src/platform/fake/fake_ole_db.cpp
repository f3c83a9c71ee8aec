/*
 * Plays back scripted Windows Search answers. execute records each statement, takes the front
 * answer from the queue and gives it to a new rowset. The rowset serves the answer's rows in
 * batches through next_rows, and get_data copies them into the caller's bound column layout. The
 * rowset also keeps FakeOleDb's live_rowsets and held_batches counters under the shared mutex:
 * they rise on creation and on each non-empty batch, and fall on release_rows and destruction, so
 * a test can check that nothing stayed open. Each rowset holds a reference to its FakeOleDb, so
 * that object has to outlive it.
 */
#include "platform/fake/fake_ole_db.h"

#include <algorithm>
#include <cstring>

namespace {

class FakeRowset : public OleDbRowset {
public:
    FakeRowset(FakeOleDb& db, FakeOleDbAnswer answer, std::vector<OleDbColumn> columns)
        : db_(db), answer_(std::move(answer)), columns_(std::move(columns)) {
        std::lock_guard<std::mutex> lock(db_.mutex);
        // The rowset is counted from construction, so a rowset that is never destroyed stays
        // visible in live_rowsets.
        ++db_.live_rowsets;
    }
    ~FakeRowset() override {
        // Releases any batch still held, so held_batches drops even when the caller never called
        // release_rows.
        release_rows();
        std::lock_guard<std::mutex> lock(db_.mutex);
        --db_.live_rowsets;
    }

    int32_t next_rows(int32_t max, int32_t* obtained) override {
        *obtained = 0;
        // calls_ counts every call, failing ones included, so a fail_next_rows_call of 0 fails the
        // very first call.
        int32_t call = calls_++;
        // The hook runs before the batch is chosen, so a change a test makes here already applies
        // to this call.
        if (db_.on_next_rows) db_.on_next_rows(call);
        if (call == answer_.fail_next_rows_call) return win::kEFail;
        size_t left = answer_.rows.size() - next_;
        // Example: 150 rows, batch 64, max 100; after two batches next_ is 128, left is 22, and n
        // = min(22, min(100, 64)) = 22. A negative max or batch gives n = 0.
        size_t n = std::min<size_t>(left, static_cast<size_t>(std::max(0, std::min(max, answer_.batch))));
        // get_data indexes from this start, so only the rows of the latest batch are readable.
        batch_start_ = next_;
        batch_count_ = static_cast<int32_t>(n);
        next_ += n;
        *obtained = batch_count_;
        if (n > 0) {
            std::lock_guard<std::mutex> lock(db_.mutex);
            ++db_.held_batches;
            held_ = true;
        }
        // The end of the rowset is reported with the batch that came short of what was asked for;
        // a batch as large as asked is no end yet, even when it holds the last rows.
        const bool came_short = next_ == answer_.rows.size() && n < static_cast<size_t>(std::max(0, max));
        if (n == 0) return win::kDbSEndOfRowset;
        // Example: 100 rows, batch 64, max 64. The first call gets 64 rows and S_OK. The second
        // gets 36 rows and came short, so it reports the end with rows when end_flag_with_rows is
        // set; otherwise it returns S_OK, and a third call gets 0 rows and the end.
        return came_short && answer_.end_flag_with_rows ? win::kDbSEndOfRowset : win::kSOk;
    }

    int32_t get_data(int32_t i, void* buffer) override {
        // i is relative to the current batch; any index outside it fails.
        if (i < 0 || i >= batch_count_) return win::kEFail;
        size_t index = batch_start_ + static_cast<size_t>(i);
        const auto& fails = answer_.fail_get_data;
        // fail_get_data holds indexes into the whole rows list, not positions within the batch.
        if (std::find(fails.begin(), fails.end(), index) != fails.end()) return win::kEFail;
        const FakeOleDbRow& row = answer_.rows[index];
        auto* bytes = static_cast<uint8_t*>(buffer);
        for (const OleDbColumn& c : columns_) {
            // Only ordinals 1 and 2 carry data (name and folder); any other bound column reads as
            // null.
            const std::optional<std::u16string>* value = c.ordinal == 1 ? &row.name : c.ordinal == 2 ? &row.folder : nullptr;
            uint32_t status = win::kDbStatusOk;
            uint64_t length = 0;
            if (!value || !*value) {
                status = win::kDbStatusIsNull;
            } else {
                const std::u16string& s = **value;
                // The length is that of the full value in bytes, even when the copy is cut: a
                // 10-unit name reports 20.
                length = s.size() * 2;
                size_t room = c.max_bytes / 2;  // units, terminator included
                size_t n = s.size();
                if (room == 0) {
                    n = 0;
                    status = win::kDbStatusTruncated;
                } else if (n + 1 > room) {
                    n = room - 1;
                    status = win::kDbStatusTruncated;
                }
                // With no room at all, nothing is written at the value offset; only length and
                // status are.
                if (room > 0) {
                    std::memcpy(bytes + c.value_offset, s.data(), n * 2);
                    std::memset(bytes + c.value_offset + n * 2, 0, 2);
                }
            }
            // Length and status are written for every bound column, null ones included, at the
            // caller's offsets.
            std::memcpy(bytes + c.length_offset, &length, sizeof length);
            std::memcpy(bytes + c.status_offset, &status, sizeof status);
        }
        return win::kSOk;
    }

    void release_rows() override {
        if (!held_) return;
        held_ = false;
        std::lock_guard<std::mutex> lock(db_.mutex);
        --db_.held_batches;
    }

private:
    FakeOleDb& db_;
    FakeOleDbAnswer answer_;
    std::vector<OleDbColumn> columns_;
    size_t next_ = 0;
    size_t batch_start_ = 0;
    int32_t batch_count_ = 0;
    int32_t calls_ = 0;
    bool held_ = false;
};

}  // namespace

int32_t FakeOleDb::connect() {
    std::lock_guard<std::mutex> lock(mutex);
    if (has_source) return win::kSOk;
    if (connect_result < 0) return connect_result;
    has_source = true;
    ++sources_created;
    return win::kSOk;
}

void FakeOleDb::disconnect() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!has_source) return;
    has_source = false;
    ++sources_released;
}

int32_t FakeOleDb::execute(std::u16string_view sql, const OleDbColumn* columns, int32_t column_count,
                           std::unique_ptr<OleDbRowset>& out) {
    out.reset();
    FakeOleDbAnswer answer;
    {
        std::lock_guard<std::mutex> lock(mutex);
        statements.emplace_back(sql);
        if (!has_source) return win::kEFail;
        if (!answers.empty()) {
            answer = std::move(answers.front());
            answers.pop_front();
        }
    }
    if (answer.execute_result < 0) return answer.execute_result;
    out = std::make_unique<FakeRowset>(*this, std::move(answer),
                                       std::vector<OleDbColumn>(columns, columns + std::max(0, column_count)));
    return win::kSOk;
}
