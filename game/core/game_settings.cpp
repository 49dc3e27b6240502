#include "game/core/game_settings.h"

#include "engine/audio/audio.h"
#include "engine/prefs/prefs.h"
#include "engine/scene/runtime.h"

namespace pulpline {

namespace {
// Anything but an explicit 0 reads as on: a hand-edited value must not silence the game for good.
bool IsOn(const Prefs& prefs, const char* key) { return prefs.GetInt(key, 1) != 0; }
}  // namespace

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

void GameSettings::Apply() {
    if (Runtime* rt = Runtime::Current()) ApplyTo(rt->prefs(), rt->Service<Audio>());
}

void GameSettings::ApplyTo(const Prefs& prefs, Audio& audio) {
    audio.SetSoundEnabled(IsOn(prefs, KEY_SOUND_ON));
    audio.SetMusicEnabled(IsOn(prefs, KEY_MUSIC_ON));
    audio.SetHapticsEnabled(IsOn(prefs, KEY_HAPTICS_ON));
}

}  // namespace pulpline
