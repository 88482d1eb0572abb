// The .xls import's check of a compound file's chains, run in this process: fuzz_xls runs it in
// the reader's child, where a fault reads only as a stopped reader and coverage is not seen.
#include "editors/CompoundCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)CompoundChainsSound(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
