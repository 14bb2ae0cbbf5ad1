#pragma once
// Small files the Open JTalk tests put down: WAV bytes, voice headers, and stand-ins for the
// open_jtalk program that misbehave in chosen ways.

#include "support/TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace fbtest {

inline QByteArray le32(std::uint32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}
inline QByteArray le16(std::uint16_t v) {
    QByteArray b(2, '\0');
    b[0] = char(v & 0xff);
    b[1] = char(v >> 8);
    return b;
}

// A WAV of 16-bit samples as open_jtalk writes it.
inline QByteArray wavBytes(const std::vector<std::int16_t>& samples, std::uint32_t rate = 48000,
                           std::uint16_t channels = 1, std::uint16_t format = 1, std::uint16_t bits = 16) {
    QByteArray data;
    for (std::int16_t s : samples) data += le16(std::uint16_t(s));
    QByteArray fmt = "fmt " + le32(16) + le16(format) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
                     le16(std::uint16_t(channels * bits / 8)) + le16(bits);
    QByteArray body = "WAVE" + fmt + "data" + le32(std::uint32_t(data.size())) + data;
    return "RIFF" + le32(std::uint32_t(body.size())) + body;
}

// The header of a small but whole HTS voice with dataSize bytes of data after it.
inline QByteArray voiceBytes(int dataSize = 64, const QByteArray& format = "HTS_TTS_JPN",
                             const QByteArray& version = "1.0") {
    QByteArray h = "[GLOBAL]\nHTS_VOICE_VERSION:" + version +
                   "\nSAMPLING_FREQUENCY:48000\nFRAME_PERIOD:240\nNUM_STATES:5\nNUM_STREAMS:3\n"
                   "STREAM_TYPE:MCP,LF0,LPF\nFULLCONTEXT_FORMAT:" +
                   format +
                   "\nFULLCONTEXT_VERSION:1.0\nCOMMENT:test voice\n[STREAM]\nVECTOR_LENGTH[MCP]:35\n"
                   "[POSITION]\nDURATION_PDF:0-9\nSTREAM_WIN[MCP]:10-15,16-" +
                   QByteArray::number(dataSize - 1) + "\n[DATA]\n";
    return h + QByteArray(dataSize, '\x5a');
}

// A program that stands in for open_jtalk: a shell script whose body finds its arguments in $wav
// (-ow), $trace (-ot) and $in (the text file).
inline QString fakeProgram(const QString& folder, const QByteArray& body) {
    const QString path = folder + QStringLiteral("/open_jtalk");
    writeFile(path,
              "#!/bin/sh\nwav=; trace=; in=\nwhile [ $# -gt 0 ]; do\n  case \"$1\" in\n"
              "    -ow) wav=$2; shift 2;;\n    -ot) trace=$2; shift 2;;\n"
              "    -x|-m|-r|-fm|-g) shift 2;;\n    *) in=$1; shift;;\n  esac\ndone\n" +
                  body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace fbtest
