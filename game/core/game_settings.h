// GameSettings: the player's own choices, sound, music and haptics, each on or off, and whether the
// picture stays at high quality. They are kept in the preferences store beside the progress, under keys
// of their own (the progress keys are never touched), as 1 or 0 (sound, music and haptics are on, high
// quality off, when absent), and are applied to the runtime's Audio service and RenderSettings at once
// and at every start, so a choice survives a restart.
#pragma once

namespace pulpline {

class Audio;
class Prefs;
class RenderSettings;

class GameSettings {
  public:
    GameSettings() = delete;

    static constexpr const char* KEY_SOUND_ON = "key_settings_sound";
    static constexpr const char* KEY_HAPTICS_ON = "key_settings_haptics";
    static constexpr const char* KEY_MUSIC_ON = "key_settings_music";
    static constexpr const char* KEY_HIGH_QUALITY_ON = "key_settings_high_quality";

    // Stored choices of the live runtime (on unless stored as 0).
    static bool SoundOn();
    static bool HapticsOn();
    static bool MusicOn();
    static bool HighQualityOn();
    // Stores the choice and applies it to the live runtime's sound at once.
    static void SetSoundOn(bool on);
    static void SetHapticsOn(bool on);
    static void SetMusicOn(bool on);
    static void SetHighQualityOn(bool on);
    // Reads the stored choices and applies them to the live runtime's sound (scene builders call it).
    static void Apply();
    static void ApplyTo(const Prefs& prefs, Audio& audio);
    static void ApplyTo(const Prefs& prefs, RenderSettings& render);
};

}  // namespace pulpline
