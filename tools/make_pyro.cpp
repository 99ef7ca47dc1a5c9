// Writes a particle-effect file (".pyro"): the small sample effect (one looping emitter "spark" with a
// spot picture) or the rich effect that fills every field and holds frames of every picture kind.
//
//   make_pyro <output> sample|rich [version, e.g. 0x28000] [shortest|u16|fffe|ffff]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/pyro/PyroWriter.h"

int main(int argc, char** argv)
{
    const std::string kind = argc >= 3 ? argv[2] : "";
    if (argc < 3 || argc > 5 || (kind != "sample" && kind != "rich")) {
        std::fprintf(stderr, "usage: %s <output> sample|rich [version] [shortest|u16|fffe|ffff]\n", argv[0]);
        return 2;
    }
    const std::int32_t version =
        argc >= 4 ? static_cast<std::int32_t>(std::strtol(argv[3], nullptr, 0)) : PyroParticles::Data::kNewestVersion;
    PyroWriter::Options options;
    const std::string form = argc >= 5 ? argv[4] : "shortest";
    if (form == "u16")
        options.strings = PyroWriter::StringForm::U16;
    else if (form == "fffe")
        options.strings = PyroWriter::StringForm::U32AfterFFFE;
    else if (form == "ffff")
        options.strings = PyroWriter::StringForm::U32AfterFFFF;
    PyroParticles::Data::Effect effect =
        kind == "sample" ? PyroWriter::MakeSampleEffect() : PyroWriter::MakeRichEffect(version);
    effect.version = version;
    const PyroWriter::Bytes bytes = PyroWriter::WriteEffect(effect, options);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
