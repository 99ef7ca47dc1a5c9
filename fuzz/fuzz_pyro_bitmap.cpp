// A picture inside a particle-effect file, decoded by the kit (every kind it recognises).

#include "compat/pyro/PyroBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PyroParticles::DecodedBitmap out;
    PyroParticles::DecodeBitmap(data, size, out);
    return 0;
}
