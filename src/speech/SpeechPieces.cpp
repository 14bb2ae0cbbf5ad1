/*
 * Splits long text into pieces of bounded length and shapes PCM clips so that pieces played one
 * after another meet without long gaps. For the text, places() lists the possible cuts outside
 * brackets, and speechPieces() turns them into units and packs those greedily, so the pieces
 * joined together give back the text exactly. For the sound, shapeForJoin() works in place on
 * interleaved samples: it trims silence at the joined ends first, then fades what is left.
 */
#include "speech/SpeechPieces.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fb::speech {
namespace {

bool opens(QChar c) { return QStringView(u"（(「『【〔［[《〈｛{〘〚").contains(c); }
bool closes(QChar c) { return QStringView(u"）)」』】〕］]》〉｝}〙〛").contains(c); }
bool endsSentence(QChar c) { return QStringView(u"。．！？!?\n").contains(c); }
bool endsClause(QChar c) { return QStringView(u"、，").contains(c); }
bool trails(QChar c) { return c.isSpace() || endsSentence(c) || endsClause(c); }

enum class Cut { None, Clause, Sentence };

// Where a cut may come after position i (the cut falls at the returned end), with its strength.
struct Place {
    qsizetype at;
    Cut cut;
};

std::vector<Place> places(const QString& t) {
    std::vector<Place> out;
    int depth = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (opens(c)) {
            ++depth;
            continue;
        }
        if (closes(c)) {
            // A stray closing bracket must not take the depth below 0, or the next opening one
            // would no longer hold back cuts.
            depth = std::max(depth - 1, 0);
            continue;
        }
        if (depth > 0 || !(endsSentence(c) || endsClause(c))) continue;
        // A mark between digits is part of the number (3．5, 1、000).
        if (i > 0 && i + 1 < t.size() && t[i - 1].isDigit() && t[i + 1].isDigit()) continue;
        Cut cut = endsSentence(c) ? Cut::Sentence : Cut::Clause;
        qsizetype end = i + 1;
        // The marks and spaces that follow go with what they end.
        while (end < t.size() && trails(t[end])) {
            // A run takes its strongest mark: "、" followed by "！" is a sentence cut, not a clause
            // cut.
            if (endsSentence(t[end])) cut = Cut::Sentence;
            ++end;
        }
        // The end of the text is not listed, because speechPieces() adds it itself and a second
        // entry would make an empty unit.
        if (end < t.size()) out.push_back(Place{end, cut});
        i = end - 1;
    }
    return out;
}

}  // namespace

QStringList speechPieces(const QString& text, int pieceChars, int firstChars) {
    if (text.size() <= pieceChars) return {text};
    firstChars = std::min(firstChars, pieceChars);
    const std::vector<Place> cuts = places(text);
    // The units: sentences, and the clauses of a sentence too long for a piece.
    std::vector<qsizetype> bounds{0};
    std::vector<qsizetype> clauses;
    const auto endSentence = [&](qsizetype end) {
        // Clause cuts count only when the sentence exceeds its limit. With pieceChars 10, a later
        // sentence of 14 with a clause cut after 6 gives units of 6 and 8. A unit without a cut
        // inside stays whole, even above the limit.
        if (end - bounds.back() > (bounds.size() == 1 ? firstChars : pieceChars))
            for (qsizetype c : clauses) bounds.push_back(c);
        bounds.push_back(end);
        clauses.clear();
    };
    for (const Place& p : cuts) {
        if (p.cut == Cut::Clause)
            clauses.push_back(p.at);
        else
            endSentence(p.at);
    }
    endSentence(text.size());
    QStringList out;
    QString piece;
    for (std::size_t k = 1; k < bounds.size(); ++k) {
        const QString unit = text.mid(bounds[k - 1], bounds[k] - bounds[k - 1]);
        // The smaller limit holds until the first piece is out. The check for an empty piece lets
        // an oversized unit stand alone instead of pushing out an empty string before it.
        if (!piece.isEmpty() && piece.size() + unit.size() > (out.isEmpty() ? firstChars : pieceChars)) {
            out << piece;
            piece.clear();
        }
        piece += unit;
    }
    if (!piece.isEmpty()) out << piece;
    return out;
}

void shapeForJoin(Pcm& pcm, bool joinBefore, bool joinAfter) {
    const auto ch = static_cast<std::size_t>(std::max(pcm.channels, 1));
    if (pcm.rate <= 0 || pcm.samples.size() < ch) return;
    std::size_t frames = pcm.samples.size() / ch;
    const auto framesOf = [&](int ms) {
        return static_cast<std::size_t>(pcm.rate) * static_cast<std::size_t>(ms) / 1000;
    };
    const auto silent = [&](std::size_t f) {
        for (std::size_t c = 0; c < ch; ++c)
            if (std::abs(pcm.samples[f * ch + c]) >= kSilence) return false;
        return true;
    };
    // The tail goes first, so in a clip that is all silence the head is measured only over the
    // frames still kept.
    if (joinAfter) {
        std::size_t quiet = 0;
        while (quiet < frames && silent(frames - 1 - quiet)) ++quiet;
        if (quiet > framesOf(kJoinTrailMs)) frames -= quiet - framesOf(kJoinTrailMs);
    }
    std::size_t first = 0;
    if (joinBefore) {
        std::size_t quiet = 0;
        while (quiet < frames && silent(quiet)) ++quiet;
        if (quiet > framesOf(kJoinLeadMs)) first = quiet - framesOf(kJoinLeadMs);
    }
    if (first > 0 || frames * ch < pcm.samples.size()) {
        pcm.samples.resize(frames * ch);
        pcm.samples.erase(pcm.samples.begin(), pcm.samples.begin() + static_cast<std::ptrdiff_t>(first * ch));
        frames -= first;
    }
    // At most half the frames, so the fade-in and the fade-out never overlap in a short clip. With
    // a fade of 4 the gains are 0, 0.25, 0.5 and 0.75, counted inward from each end.
    const std::size_t fade = std::min(framesOf(kJoinFadeMs), frames / 2);
    for (std::size_t f = 0; f < fade; ++f) {
        const float gain = static_cast<float>(f) / static_cast<float>(fade);
        for (std::size_t c = 0; c < ch; ++c) {
            if (joinBefore) pcm.samples[f * ch + c] *= gain;
            if (joinAfter) pcm.samples[(frames - 1 - f) * ch + c] *= gain;
        }
    }
}

}  // namespace fb::speech
