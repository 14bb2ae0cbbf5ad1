#pragma once
// A speech engine for tests: it says its queue one utterance at a time, each until the test ends
// it, and logs what it begins to say and what it cuts, as "<name>: <text>" and "<name>: cut"; the
// lines it is asked to prepare are kept in prepared.

#include "speech/SpeechEngine.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace fbtest {

class FakeSpeech final : public fb::speech::SpeechEngine {
public:
    FakeSpeech(QString name, QStringList& log) : name_(std::move(name)), log_(log) {}

    Id say(const fb::speech::Utterance& u) override {
        if (u.silent()) return 0;
        queue_.push_back({++lastId_, u});
        if (!current_) next();
        return lastId_;
    }
    void cut() override {
        log_ << name_ + QStringLiteral(": cut");
        std::vector<Id> ended;
        if (current_) ended.push_back(current_->first);
        for (const auto& q : queue_) ended.push_back(q.first);
        current_.reset();
        queue_.clear();
        for (Id id : ended) emit finished(id);
        if (!ended.empty()) emit idle();
    }
    bool speaking() const override { return current_.has_value() || !queue_.empty(); }
    void showAdjustDialog(QWidget*, const QString& title) override {
        log_ << name_ + QStringLiteral(": dialog ") + title;
    }
    void prepare(const std::vector<fb::speech::Utterance>& lines) override { prepared.push_back(lines); }

    // Every prepare() asked of it, the first first.
    std::vector<std::vector<fb::speech::Utterance>> prepared;

    // What is being said has been said to its end.
    void endCurrent() {
        if (!current_) return;
        const Id done = current_->first;
        current_.reset();
        emit finished(done);
        if (!current_) next();
        if (!speaking()) emit idle();
    }
    // The utterance being said, if any.
    std::optional<fb::speech::Utterance> saying() const {
        if (!current_) return std::nullopt;
        return current_->second;
    }

private:
    void next() {
        if (queue_.empty()) return;
        current_ = queue_.front();
        queue_.pop_front();
        log_ << name_ + QStringLiteral(": ") + current_->second.text;
    }

    QString name_;
    QStringList& log_;
    Id lastId_ = 0;
    std::optional<std::pair<Id, fb::speech::Utterance>> current_;
    std::deque<std::pair<Id, fb::speech::Utterance>> queue_;
};

}  // namespace fbtest
