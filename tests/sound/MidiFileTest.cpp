// The strict MIDI reading in front of the synthesiser.

#include "SoundGen.h"
#include "sound/MidiFile.h"

#include <gtest/gtest.h>

using fb::sound::cleanMidiFile;

namespace {

// Writes the most significant byte first, the order MIDI uses for its lengths: 1000 becomes 00 00
// 03 E8.
QByteArray be32(std::uint32_t v) {
    QByteArray b;
    for (int i = 3; i >= 0; --i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return b;
}

// The header body is three 16-bit numbers, high byte first, which is why its length is 6. Nothing
// is checked, so the tests can also build headers that must be refused.
QByteArray header(int format, int tracks, int division = 480) {
    QByteArray b("MThd");
    b += be32(6);
    b.append(static_cast<char>(format >> 8)).append(static_cast<char>(format));
    b.append(static_cast<char>(tracks >> 8)).append(static_cast<char>(tracks));
    b.append(static_cast<char>(division >> 8)).append(static_cast<char>(division));
    return b;
}

// The length is taken from the body and so is right by construction; a case that needs a wrong
// length puts its chunk together by hand.
QByteArray chunk(const char* id, const QByteArray& body) {
    return QByteArray(id) + be32(static_cast<std::uint32_t>(body.size())) + body;
}

// Taking int allows values above 127 in the braces, which would be a narrowing error where char is
// signed.
QByteArray bytes(std::initializer_list<int> v) {
    QByteArray b;
    for (int c : v) b.append(static_cast<char>(c));
    return b;
}

// A delta time of 0 followed by the end-of-track meta event, whose length is 0.
const QByteArray kEot = bytes({0x00, 0xFF, 0x2F, 0x00});
// note on, running-status note off, a tempo
const QByteArray kNotes = bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 60, 100, 0x83, 0x60, 60, 0});

// A file with nothing to repair must come back byte for byte, including one whose second track
// holds nothing but its end.
TEST(MidiFile, WellFormedFileStaysAsItIs) {
    const QByteArray tune = fb::sndgen::sampleTune();
    EXPECT_EQ(cleanMidiFile(tune), tune);
    const QByteArray two = header(1, 2) + chunk("MTrk", kNotes + kEot) + chunk("MTrk", kEot);
    EXPECT_EQ(cleanMidiFile(two), two);
}

TEST(MidiFile, RepairsWhatCanBeKept) {
    // Every damaged input below has to end up as exactly these bytes. For the track cut inside an
    // event, that means the unfinished note is dropped and an end of track added; for the overlong
    // chunk and the wrong track count, that the number is rewritten.
    const QByteArray clean = header(0, 1) + chunk("MTrk", kNotes + kEot);
    const struct {
        const char* what;
        QByteArray in;
    } cases[] = {
        {"unknown chunk left out", header(0, 1) + chunk("XFIH", "abc") + chunk("MTrk", kNotes + kEot)},
        {"end of track added", header(0, 1) + chunk("MTrk", kNotes)},
        {"cut inside an event", header(0, 1) + chunk("MTrk", kNotes + bytes({0x00, 0x90, 60}))},
        {"chunk longer than the file", header(0, 1) + QByteArray("MTrk") + be32(1000) + kNotes},
        {"bytes after the end of track", header(0, 1) + chunk("MTrk", kNotes + kEot + bytes({0x00, 0x90}))},
        {"header count too high", header(0, 3) + chunk("MTrk", kNotes + kEot)},
        {"RMID wrapper", QByteArray("RIFF") + QByteArray("\x30\0\0\0RMIDdata", 12) +
                             QByteArray(1, static_cast<char>(clean.size())) + QByteArray(3, '\0') + clean},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanMidiFile(c.in), clean) << c.what;
}

TEST(MidiFile, RejectsWhatIsMalformed) {
    // Most cases are otherwise complete, ending in kEot, so that the named defect alone causes the
    // refusal. Literals with zero bytes inside are given an explicit length, since QByteArray
    // would stop at the first zero.
    const struct {
        const char* what;
        QByteArray in;
    } cases[] = {
        {"empty", QByteArray()},
        {"wave file", QByteArray("RIFF\0\0\0\0WAVEfmt ", 16)},
        {"no track", header(0, 1)},
        {"only an unknown chunk", header(0, 1) + chunk("MTrq", kNotes + kEot)},
        {"SMPTE time", header(0, 1, 0xE728) + chunk("MTrk", kNotes + kEot)},
        {"division 0", header(0, 1, 0) + chunk("MTrk", kNotes + kEot)},
        {"format 3", header(3, 1) + chunk("MTrk", kNotes + kEot)},
        {"tempo 0", header(0, 1) + chunk("MTrk", bytes({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}) + kEot)},
        {"tempo of 32 bytes", header(0, 1) + chunk("MTrk", bytes({0x00, 0xFF, 0x51, 0x20}) + QByteArray(32, 1) + kEot)},
        {"data without status", header(0, 1) + chunk("MTrk", bytes({0x00, 60, 100}) + kEot)},
        {"status byte as data", header(0, 1) + chunk("MTrk", bytes({0x00, 0x90, 0x90, 100}) + kEot)},
        {"real-time byte", header(0, 1) + chunk("MTrk", bytes({0x00, 0xF8}) + kEot)},
        {"short header", QByteArray("MThd\0\0\0\6\0\0", 10)},
    };
    for (const auto& c : cases) EXPECT_FALSE(cleanMidiFile(c.in).has_value()) << c.what;
}

}  // namespace
