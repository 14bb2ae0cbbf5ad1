// gpsd's reports as a socket may bring them: a line of anything. A report is a JSON object or
// nothing; a fix from it is a real position or not valid.

#include "position/GpsdReport.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fb::position;
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const GpsdReport r = parseGpsdLine(line);
    if (r.fix && r.kind != "TPV") __builtin_trap();
    if (r.fix && r.fix->valid && (!(std::abs(r.fix->lat) <= 90) || !(std::abs(r.fix->lon) <= 180))) __builtin_trap();
    if (r.kind.size() > 16 || r.message.size() > 200) __builtin_trap();
    return 0;
}
