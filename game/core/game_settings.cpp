/*
 * Carries four on/off choices between the preferences store and the services that act on them. The
 * getters read the store anew on each call and hold no copy. The setters write the store first and
 * then hand the same value to the service, so both agree when the call returns. Apply goes one way
 * only, from store to services. Without a current runtime the getters answer with the defaults and
 * the setters and Apply do nothing.
 */
#include "game/core/game_settings.h"

#include "engine/audio/audio.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render_settings.h"
#include "engine/scene/runtime.h"

namespace pulpline {

namespace {
// Anything but an explicit 0 reads as on: a hand-edited value must not silence the game for good.
bool IsOn(const Prefs& prefs, const char* key) { return prefs.GetInt(key, 1) != 0; }
// High quality costs battery on every frame: only an explicit 1 keeps it.
bool HighQualityIn(const Prefs& prefs) { return prefs.GetInt(GameSettings::KEY_HIGH_QUALITY_ON, 0) == 1; }
}  // namespace

// With no runtime the answer is the same as for an absent key, on.
bool GameSettings::SoundOn() {
    Runtime* rt = Runtime::Current();
    return !rt || IsOn(rt->prefs(), KEY_SOUND_ON);
}

bool GameSettings::HapticsOn() {
    Runtime* rt = Runtime::Current();
    return !rt || IsOn(rt->prefs(), KEY_HAPTICS_ON);
}

bool GameSettings::MusicOn() {
    Runtime* rt = Runtime::Current();
    return !rt || IsOn(rt->prefs(), KEY_MUSIC_ON);
}

bool GameSettings::HighQualityOn() {
    Runtime* rt = Runtime::Current();
    // The default is the other way round here: no runtime means off, and && keeps rt from being
    // used when null.
    return rt && HighQualityIn(rt->prefs());
}

void GameSettings::SetSoundOn(bool on) {
    Runtime* rt = Runtime::Current();
    if (!rt) return;
    rt->prefs().SetInt(KEY_SOUND_ON, on ? 1 : 0);
    rt->Service<Audio>().SetSoundEnabled(on);
}

void GameSettings::SetHapticsOn(bool on) {
    Runtime* rt = Runtime::Current();
    if (!rt) return;
    rt->prefs().SetInt(KEY_HAPTICS_ON, on ? 1 : 0);
    rt->Service<Audio>().SetHapticsEnabled(on);
}

void GameSettings::SetMusicOn(bool on) {
    Runtime* rt = Runtime::Current();
    if (!rt) return;
    rt->prefs().SetInt(KEY_MUSIC_ON, on ? 1 : 0);
    rt->Service<Audio>().SetMusicEnabled(on);
}

void GameSettings::SetHighQualityOn(bool on) {
    Runtime* rt = Runtime::Current();
    if (!rt) return;
    rt->prefs().SetInt(KEY_HIGH_QUALITY_ON, on ? 1 : 0);
    rt->Service<RenderSettings>().highQualityPinned = on;
}

// Goes through the same IsOn and HighQualityIn as the getters, so both read an odd value alike: a
// stored 2 means sound on but high quality off.
void GameSettings::Apply() {
    Runtime* rt = Runtime::Current();
    if (!rt) return;
    ApplyTo(rt->prefs(), rt->Service<Audio>());
    ApplyTo(rt->prefs(), rt->Service<RenderSettings>());
}

void GameSettings::ApplyTo(const Prefs& prefs, Audio& audio) {
    audio.SetSoundEnabled(IsOn(prefs, KEY_SOUND_ON));
    audio.SetMusicEnabled(IsOn(prefs, KEY_MUSIC_ON));
    audio.SetHapticsEnabled(IsOn(prefs, KEY_HAPTICS_ON));
}

void GameSettings::ApplyTo(const Prefs& prefs, RenderSettings& render) {
    render.highQualityPinned = HighQualityIn(prefs);
}

}  // namespace pulpline
