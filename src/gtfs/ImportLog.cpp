/*
 * Gathers an import's first error, its warnings, cancellation and progress. While a thread has a
 * Deferred scope open on a log, what it says to that log is held in the Deferred, and commit()
 * replays it, so the caller decides when and in what order the words land. finish() comes last,
 * once the warnings are in.
 */
#include "gtfs/ImportLog.h"

#include <algorithm>

namespace fb::gtfs {

const QString kFillFares = QStringLiteral(
    "埋めるには、フィードの fare_rules.txt と fare_attributes.txt に運賃を足して読み込み直すか、"
    "その系統の .hy3 を hy3 dump で CSV にして運賃を書き込み、hy3 build で .hy3 に戻してください"
    "(フィードを読み込み直すと .hy3 は書き直されます)");

namespace {
// The Deferred that the words of this thread go into, if any.
thread_local ImportLog::Deferred* tlDeferred = nullptr;
}  // namespace

ImportLog::Deferred::Scope::Scope(Deferred& d) : previous_(tlDeferred) { tlDeferred = &d; }
ImportLog::Deferred::Scope::~Scope() { tlDeferred = previous_; }

// Call it with no scope for this log open on the calling thread: the replay goes through the log's
// own methods, which would defer it again.
void ImportLog::Deferred::commit() {
    for (const auto& [fraction, phase] : reports_) log_.report(fraction, phase);
    reports_.clear();
    for (const QString& w : warnings_) log_.warn(w);
    warnings_.clear();
    if (cancelled_) log_.markCancelled();
    if (!error_.isEmpty()) log_.fail(error_);
}

bool ImportLog::fail(const QString& e) {
    // Only words for the Deferred's own log are held back. The first error stays, here and in the
    // result; later ones are dropped.
    if (Deferred* d = tlDeferred; d && &d->log_ == this) {
        if (d->error_.isEmpty()) d->error_ = e;
        return false;
    }
    if (res_.error.isEmpty()) res_.error = e;
    return false;
}

void ImportLog::markCancelled() {
    if (Deferred* d = tlDeferred; d && &d->log_ == this) {
        d->cancelled_ = true;
        return;
    }
    res_.cancelled = true;
}

void ImportLog::warn(const QString& w) {
    if (Deferred* d = tlDeferred; d && &d->log_ == this) {
        d->warnings_ << w;
        return;
    }
    // Past the limit, warnings are only counted, for finish() to sum up in one line.
    if (res_.warnings.size() < kMaxWarnings)
        res_.warnings << w;
    else
        ++droppedWarnings_;
}

bool ImportLog::cancelled() {
    if (opt_.cancel && opt_.cancel->load(std::memory_order_relaxed)) {
        markCancelled();
        return true;
    }
    return false;
}

void ImportLog::report(double fraction, const QString& phase) const {
    if (Deferred* d = tlDeferred; d && &d->log_ == this) {
        d->reports_.append({fraction, phase});
        return;
    }
    // A fraction of 0.5 with a share of 0.97 is passed on as 0.485.
    if (opt_.progress) opt_.progress({std::clamp(fraction, 0.0, 1.0) * opt_.progressShare, phase});
}

void ImportLog::finish() {
    if (droppedWarnings_ > 0)
        res_.warnings << QStringLiteral("ほかに警告が %1 件ありますが、多すぎるため省きました").arg(droppedWarnings_);
}

QString numberList(const QList<int>& given) {
    QList<int> numbers;
    for (const int n : given)
        if (!numbers.contains(n)) numbers << n;
    QStringList shown;
    for (qsizetype i = 0; i < numbers.size() && i < kListedNumbers; ++i) shown << QString::number(numbers[i]);
    QString s = shown.join(QStringLiteral("・"));
    if (numbers.size() > kListedNumbers) s += QStringLiteral(" ほか %1 系統").arg(numbers.size() - kListedNumbers);
    return s;
}

}  // namespace fb::gtfs
