// The sounds of the game's events, and help at a topic of the help file.
#include "shell/sounds_and_help.h"

#include "engine/game_state.h"
#include "resources/resource.h"
#include "shell/handles.h"

namespace {

// A loose file of the event's name replaces its built-in sound.
struct EventSound {
    int event;
    LPCWSTR looseFile;
    LPCWSTR resource;
};

const EventSound kEventSounds[] = {
    {SoundPop, u"qobl_pop.wav", WAV_POP},
    {SoundBigPop, u"qobl_woopop.wav", WAV_WOOPOP},
    {SoundGameEnd, u"qobl_end.wav", WAV_END},
    {SoundHighScore, u"qobl_highscore.wav", WAV_HIGHSCORE},
    {SoundUndo, u"qobl_undo.wav", WAV_UNDO},
};

const WCHAR kNoGameSound[] = u"Critical.wav";

}  // namespace

void PlayGameSound(int event) {
    if (!options.soundOn) return;
    if (event == SoundNoGame) {
        // The device may play its default sound when the file is missing; nothing else is tried.
        sndPlaySoundW(kNoGameSound, SND_ASYNC);
        return;
    }
    for (const EventSound& sound : kEventSounds) {
        if (sound.event != event) continue;
        if (sndPlaySoundW(sound.looseFile, SND_ASYNC | SND_NODEFAULT)) return;
        PlaySoundW(sound.resource, hInstance, SND_RESOURCE | SND_ASYNC);
        return;
    }
}

void ShowHelp(LPCWSTR topic) {
    WCHAR commandLine[MAX_PATH];
    StringCchCopyW(commandLine, MAX_PATH, topic);
    CreateProcessW(u"peghelp.exe", commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr);
}
