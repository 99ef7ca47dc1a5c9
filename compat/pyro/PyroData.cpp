/*
 * Member-wise equality for the two record types that nest inside each other. Each operator
 * compares std::tie tuples of every one of its fields, and comparing the layers and subEmitters
 * vectors calls these same operators again. A field added to either struct must be added to both
 * tie lists of its operator, or it will be ignored by ==.
 */
#include "compat/pyro/PyroData.h"

#include <tuple>

namespace PyroParticles::Data {

// Emitters and particle layers hold each other, so their comparisons are written out here.
bool Emitter::operator==(const Emitter& o) const
{
    // Resolved indices such as a layer's shape are compared too, so two effects match only if they
    // also resolved to the same positions.
    return std::tie(curves, values, layers, name, colour, flag, valueA, valueB, flags2, value, flags, value17,
                    value18) == std::tie(o.curves, o.values, o.layers, o.name, o.colour, o.flag, o.valueA, o.valueB,
                                         o.flags2, o.value, o.flags, o.value17, o.value18);
}

bool ParticleLayer::operator==(const ParticleLayer& o) const
{
    return std::tie(hasShape, shapeId, shape, name, flag, values, flags2, flags, colours, curves, value13, flag14,
                    subEmitters, values4, weights, flag21, value22, values24) ==
           std::tie(o.hasShape, o.shapeId, o.shape, o.name, o.flag, o.values, o.flags2, o.flags, o.colours, o.curves,
                    o.value13, o.flag14, o.subEmitters, o.values4, o.weights, o.flag21, o.value22, o.values24);
}

} // namespace PyroParticles::Data
