/*
 * Empty default bodies for the effect hooks, so a derived effect overrides only the ones it needs.
 */
#include "scene/SceneEffectBase.h"

namespace SceneTools {

SceneEffectBase::~SceneEffectBase() = default;

void SceneEffectBase::Update(bool) {}

void SceneEffectBase::Notify(LumoraEngine::i32) {}

void SceneEffectBase::Signal(LumoraEngine::u32) {}

} // namespace SceneTools
