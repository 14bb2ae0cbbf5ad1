// Where a long line is cut into the pieces it is said in, and how a piece's sound is shaped to be
// joined to the next: a table of lines with the pieces expected, and a piece with silence and an
// abrupt edge.

#include "speech/SpeechPieces.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/QtPrint.h"

namespace fb::speech {
namespace {

TEST(SpeechPieces, CutsAfterSentencesAndTheClausesOfLongOnesOnly) {
    const struct {
        const char16_t* text;
        int chars;
        QStringList pieces;
        int first = 0;  // the first piece's length; 0: as the others
    } cases[] = {
        // Short enough: whole, cuts or not.
        {u"次は、市役所前です。", 40, {QStringLiteral("次は、市役所前です。")}},
        // After a sentence; a short sentence keeps its clauses.
        {u"次は、市役所前です。お降りの方はお知らせください。",
         15,
         {QStringLiteral("次は、市役所前です。"), QStringLiteral("お降りの方はお知らせください。")}},
        // A sentence too long for a piece is cut after its clauses.
        {u"市役所前、県立病院前、港町を通ります。",
         8,
         {QStringLiteral("市役所前、"), QStringLiteral("県立病院前、"), QStringLiteral("港町を通ります。")}},
        // Short sentences are joined again up to a piece.
        {u"はい。はい。はい。はい。", 7, {QStringLiteral("はい。はい。"), QStringLiteral("はい。はい。")}},
        // Never inside brackets, even past their sentence ends.
        {u"「次は。終点。」と言います。", 8, {QStringLiteral("「次は。終点。」と言います。")}},
        {u"港町（みなと、まち）を通ります。終点です。",
         8,
         {QStringLiteral("港町（みなと、まち）を通ります。"), QStringLiteral("終点です。")}},
        // An opening bracket never closed: nowhere after it.
        {u"（はい。いいえ。", 4, {QStringLiteral("（はい。いいえ。")}},
        // A mark between digits belongs to the number.
        {u"1、000円。2、000円。", 5, {QStringLiteral("1、000円。"), QStringLiteral("2、000円。")}},
        {u"3.5キロ先の3．5番です", 4, {QStringLiteral("3.5キロ先の3．5番です")}},
        // Nowhere to cut: whole, however long.
        {u"おおりのかたはおしらせください", 5, {QStringLiteral("おおりのかたはおしらせください")}},
        // The marks and spaces after a mark go with what it ends; a mark at the very end is no cut.
        {u"はい！？ いいえ。。", 5, {QStringLiteral("はい！？ "), QStringLiteral("いいえ。。")}},
        {u"Next stop! City Hall? Yes.",
         12,
         {QStringLiteral("Next stop! "), QStringLiteral("City Hall? "), QStringLiteral("Yes.")}},
        // The first piece is shorter: its sentence is cut after its clauses, and it is joined to less.
        {u"市役所前、県立病院前、港町を通ります。終点です。",
         20,
         {QStringLiteral("市役所前、"), QStringLiteral("県立病院前、港町を通ります。終点です。")},
         6},
        {u"はい。はい。はい。はい。",
         7,
         {QStringLiteral("はい。"), QStringLiteral("はい。はい。"), QStringLiteral("はい。")},
         4},
        // A line break ends a sentence.
        {u"次は港町\n終点です", 5, {QStringLiteral("次は港町\n"), QStringLiteral("終点です")}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QStringList got = speechPieces(text, c.chars, c.first > 0 ? c.first : c.chars);
        EXPECT_EQ(got, c.pieces) << text.toStdString();
        EXPECT_EQ(got.join(QString()), text) << "the pieces are the line";
    }
    EXPECT_EQ(speechPieces(QString()), QStringList{QString()});
}

// A piece made of 100 ms of silence, a loud tone ending abruptly, then 500 ms of silence.
Pcm piece() {
    Pcm p;
    p.rate = 8000;
    p.samples.assign(800, 0.0f);
    p.samples.insert(p.samples.end(), 1600, 0.5f);
    p.samples.insert(p.samples.end(), 4000, 0.0f);
    return p;
}

std::size_t leadingSilence(const Pcm& p) {
    std::size_t n = 0;
    while (n < p.samples.size() && std::abs(p.samples[n]) < kSilence) ++n;
    return n;
}
std::size_t trailingSilence(const Pcm& p) {
    std::size_t n = 0;
    while (n < p.samples.size() && std::abs(p.samples[p.samples.size() - 1 - n]) < kSilence) ++n;
    return n;
}

TEST(SpeechPieces, AJoinedEdgeKeepsAPauseAndFades) {
    const Pcm whole = piece();
    const std::size_t lead = 8 * kJoinLeadMs;
    const std::size_t trail = 8 * kJoinTrailMs;
    const struct {
        bool before, after;
        std::size_t lead, trail;
    } cases[] = {
        {false, false, 800, 4000},
        {true, false, lead, 4000},
        {false, true, 800, trail},
        {true, true, lead, trail},
    };
    for (const auto& c : cases) {
        Pcm p = whole;
        shapeForJoin(p, c.before, c.after);
        EXPECT_EQ(p.rate, whole.rate);
        EXPECT_EQ(leadingSilence(p), c.lead) << c.before << c.after;
        EXPECT_EQ(trailingSilence(p), c.trail) << c.before << c.after;
        // The sound itself is all there; a joined edge has no step a click could come from.
        EXPECT_EQ(p.samples.size() - c.lead - c.trail, 1600u);
    }

    // A sound loud to its very edges fades in and out at a joined edge, and only there.
    Pcm loud;
    loud.rate = 8000;
    loud.samples.assign(800, 0.5f);
    Pcm both = loud;
    shapeForJoin(both, true, true);
    ASSERT_EQ(both.samples.size(), 800u);
    EXPECT_EQ(both.samples.front(), 0.0f);
    EXPECT_LT(both.samples.back(), 0.5f / 8);
    float step = 0;
    for (std::size_t i = 1; i < both.samples.size(); ++i)
        step = std::max(step, std::abs(both.samples[i] - both.samples[i - 1]));
    EXPECT_LT(step, 0.5f / (8 * kJoinFadeMs) * 1.5f);
    EXPECT_EQ(both.samples[400], 0.5f);
    Pcm none = loud;
    shapeForJoin(none, false, false);
    EXPECT_EQ(none.samples, loud.samples);
}

}  // namespace
}  // namespace fb::speech
