#pragma once
// Sound files for the tests, written into a temporary folder.

#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace fbtest {

// Writes interleaved samples with libsndfile in the given SF_FORMAT_*; false on failure.
bool writeSound(const QString& path, const std::vector<float>& samples, int rate, int channels, int format);
// A mono sine of ms milliseconds at rate.
std::vector<float> tone(int ms, int rate, double freq = 440.0, double amp = 0.5);
bool writeBytes(const QString& path, const QByteArray& bytes);

}  // namespace fbtest
