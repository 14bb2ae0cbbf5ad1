#pragma once
// What every stage of the importer reports into: the first fault (which ends the import), the
// warnings (kept up to a few thousand, the rest counted), the cancel request and the progress.
// It also holds how warnings name many things at once (route numbers, lines of a file), so that
// every stage words them the same way.

#include "gtfs/GtfsImport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace fb::gtfs {

inline constexpr int kListedNumbers = 10;  // route numbers named in one warning before 「ほか」
inline constexpr int kListedLines = 5;     // lines named in one warning about many lines
inline constexpr int kMaxWarnings = 2000;
// Shares of the progress bar: reading the files, then making the routes.
inline constexpr double kReadShare = 0.55;

// What a user can do about fares the board leaves blank.
extern const QString kFillFares;

class ImportLog {
public:
    ImportLog(ImportResult& result, const ImportOptions& options) : res_(result), opt_(options) {}

    // Keeps the first fault; always false, for `return log.fail(...)`.
    bool fail(const QString& e);
    bool failed() const { return !res_.error.isEmpty(); }
    // Warnings are many only for a damaged feed: past a few thousand they are counted, not kept.
    void warn(const QString& w);
    // True once the caller asked to stop (and marks the result cancelled).
    bool cancelled();
    void markCancelled();
    // fraction of the import, 0..1, scaled to the import's share of the caller's progress.
    void report(double fraction, const QString& phase) const;

    // What a stage says while it runs on a thread of its own beside the caller's: while a Scope is
    // open on that thread, its progress, warnings, fault and cancel marks go into the Deferred, and
    // commit() hands them to the log in their order once the caller knows the stage's place among
    // the others. Left uncommitted, they are dropped.
    class Deferred {
    public:
        explicit Deferred(ImportLog& log) : log_(log) {}
        class Scope {
        public:
            explicit Scope(Deferred& d);
            ~Scope();
            Scope(const Scope&) = delete;
            Scope& operator=(const Scope&) = delete;

        private:
            Deferred* previous_;
        };
        // On the caller's thread, once the stage's thread has ended.
        void commit();

    private:
        friend class ImportLog;
        ImportLog& log_;
        QList<std::pair<double, QString>> reports_;
        QStringList warnings_;
        QString error_;
        bool cancelled_ = false;
    };
    // After the last stage: the count of warnings left out.
    void finish();

    const ImportOptions& options() const { return opt_; }
    ImportResult& result() { return res_; }

private:
    ImportResult& res_;
    const ImportOptions& opt_;
    int droppedWarnings_ = 0;
};

// Route numbers in the order given, each once: 「7・1」, 「3・5・…・40 ほか 2 系統」.
QString numberList(const QList<int>& given);

// Repeated faults of one kind, each line named up to a few and the rest counted.
class LineList {
public:
    void add(int line) {
        if (lines_.size() < kListedLines) lines_ << QString::number(line);
        ++count_;
    }
    bool empty() const { return count_ == 0; }
    QString text() const {
        QString s = lines_.join(QStringLiteral("・")) + QStringLiteral(" 行目");
        if (count_ > kListedLines) s += QStringLiteral(" ほか %1 行").arg(count_ - kListedLines);
        return s;
    }

private:
    QStringList lines_;
    int count_ = 0;
};

}  // namespace fb::gtfs
