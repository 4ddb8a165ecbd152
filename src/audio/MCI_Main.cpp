/*
 * Carries out text commands on a table of open MP3 files, and builds a music player and a set of
 * CD functions on top of them. mciSendStringA splits a command into words, refuses those aimed at
 * "cdaudio", and hands the rest to OpenMusic or MusicCommand, which work on s_aliases. The music
 * functions write their commands from s_aliasNumber, so MCIMusic_Play has to run before a stop or
 * a volume change can reach anything. The CD functions share one reply buffer that the next
 * command overwrites, and they switch the time format before commands that depend on it.
 */
#include "audio/MCI_Main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "audio/Mp3_Decode.h"
#include "audio/mixer/Mixer_AL.h"
#include "data/LoadSave.h"
#include "foundation/Console.h"

// MCIMusic_Play applies this to each file it starts. MCIMusic_SetVolume does not write it back, so
// a level set only there does not carry over to the next file.
float g_MusicVolume = 1.0f;

namespace {

// Each code except kMciOk needs an entry in kErrorTexts, or mciGetErrorStringA answers false with
// an empty text for it.
enum MciError : int32_t {
    kMciOk = 0,
    kMciUnknownCommand = 256,
    kMciNoDevice = 257,
    kMciFileNotFound = 258,
    kMciCannotDecode = 259,
    kMciNoMixer = 260,
    kMciNoDrive = 261,
};

struct ErrorText {
    int32_t code;
    const char* text;
};
constexpr ErrorText kErrorTexts[] = {
    {kMciUnknownCommand, "The command is not recognised."},
    {kMciNoDevice, "No device is open under that name."},
    {kMciFileNotFound, "The file cannot be found or read."},
    {kMciCannotDecode, "The file holds no MP3 audio that can be played."},
    {kMciNoMixer, "No sound output is open."},
    {kMciNoDrive, "There is no CD audio drive."},
};

// An open music file: its decoded samples, which the mixer buffer refers to,
// and the source that plays them.
struct MusicAlias {
    // Members are destroyed after the destructor's body has run, so the samples outlive the buffer
    // that refers to them.
    Mp3Sound sound;
    ALuint buffer = 0;
    ALuint source = 0;

    // The order matters: OpenAL does not delete a buffer that is still attached to a source, so
    // the source is stopped, detached and deleted first. The tests for 0 cover an alias that
    // OpenMusic gave up on before it had a buffer or a source.
    ~MusicAlias()
    {
        if (source != 0) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
        }
        if (buffer != 0) alDeleteBuffers(1, &buffer);
    }
};

// Owns the open files, so erasing an entry stops and frees its music. Names are matched exactly,
// including case, unlike the command words that Is compares.
std::map<std::string, std::unique_ptr<MusicAlias>> s_aliases;
// The number in the current "MediaFile<n>" name; 0 means no music has been started since the last
// stop or close.
int32_t s_aliasNumber = 0;

// Words of a command; a word in double quotes may hold spaces.
std::vector<std::string> Words(const char* command)
{
    // For example, open "my song.mp3" type mpegvideo alias MediaFile1 gives six words, the second
    // being my song.mp3 without its quotes. A quote that is never closed takes in the rest of the
    // command.
    std::vector<std::string> words;
    for (const char* p = command; *p != '\0';) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const bool quoted = *p == '"';
        const char* start = quoted ? ++p : p;
        while (*p != '\0' && (quoted ? *p != '"' : *p != ' ')) ++p;
        words.emplace_back(start, p);
        // Steps over the closing quote, which the next round would otherwise take for the start of
        // another quoted word.
        if (quoted && *p == '"') ++p;
    }
    return words;
}

void Reply(char* reply, int32_t size, const char* text)
{
    // Longer text is cut to fit and still terminated. A null reply or a size of 0 is accepted,
    // which lets callers that want no answer pass nullptr and 0.
    if (reply != nullptr && size > 0) std::snprintf(reply, size_t(size), "%s", text);
}

bool Is(const std::string& word, const char* text)
{
    return strcasecmp(word.c_str(), text) == 0;
}

// Reads, decodes and attaches one file, and stores it under its name only once everything has
// worked. Until then the unique_ptr holds it, so each early return also frees the buffer and
// source made so far.
int32_t OpenMusic(const std::vector<std::string>& words)
{
    // open "<path>" type mpegvideo alias <name>
    if (words.size() < 6 || !Is(words[2], "type") || !Is(words[4], "alias")) return kMciUnknownCommand;
    size_t size = 0;
    LoadSaveBlock bytes = LoadSave_ReadWholeFile(words[1].c_str(), &size);
    if (bytes == nullptr) return kMciFileNotFound;
    auto alias = std::make_unique<MusicAlias>();
    // False means that no audio came out. A file that breaks off part way still decodes to true,
    // so its problem is logged and the part before it can be played.
    const bool decoded = Mp3_Decode(bytes.get(), size, alias->sound);
    if (!alias->sound.problem.empty())
        g_pDebugConsole->Output("mp3 %s: %s\n", words[1].c_str(), alias->sound.problem.c_str());
    if (!decoded) return kMciCannotDecode;
    if (alcGetCurrentContext() == nullptr) return kMciNoMixer;
    const Mp3Sound& sound = alias->sound;
    // The size is in bytes, two for each 16-bit sample. The decoder stops at 2^29 samples, so the
    // product is at most 2^30 and fits in uint32_t.
    alias->buffer = Mixer_CreateBufferFromPcm(sound.samples.data(), uint32_t(sound.samples.size() * 2),
                                              sound.channels, 16, float(sound.rate));
    if (alias->buffer == 0) return kMciCannotDecode;
    alGenSources(1, &alias->source);
    alSourcei(alias->source, AL_BUFFER, ALint(alias->buffer));
    // The source's position is taken relative to the listener, so moving the listener does not pan
    // the music or make it fade.
    alSourcei(alias->source, AL_SOURCE_RELATIVE, 1);
    // OpenAL keeps an error until it is read, so this one check covers the three calls above.
    if (alGetError() != AL_NO_ERROR) return kMciNoMixer;
    // An alias already open under this name is replaced, and its destructor stops it.
    s_aliases[words[5]] = std::move(alias);
    return kMciOk;
}

// Needs at least two words, the verb and the alias, which mciSendStringA has checked. The alias is
// looked up before the verb, so an unknown verb on an unknown alias gives kMciNoDevice.
int32_t MusicCommand(const std::vector<std::string>& words, char* reply, int32_t replySize)
{
    const auto found = s_aliases.find(words[1]);
    if (found == s_aliases.end()) return kMciNoDevice;
    const ALuint source = found->second->source;
    const std::string& verb = words[0];
    if (Is(verb, "set")) return kMciOk;  // time format and seeking are always exact
    if (Is(verb, "play")) {
        alSourcei(source, AL_LOOPING, words.size() > 2 && Is(words[2], "repeat") ? 1 : 0);
        alSourcePlay(source);
    } else if (Is(verb, "seek")) {
        alSourcef(source, AL_SEC_OFFSET, 0.0f);
    } else if (Is(verb, "stop")) {
        alSourceStop(source);
    } else if (Is(verb, "close")) {
        // Erasing destroys the MusicAlias and its source, so neither found nor source may be used
        // after this.
        s_aliases.erase(found);
    } else if (Is(verb, "status")) {
        // Starting from AL_INITIAL makes a source that never played, or could not be asked, answer
        // "stopped".
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        Reply(reply, replySize, state == AL_PLAYING ? "playing" : state == AL_PAUSED ? "paused" : "stopped");
    } else if (Is(verb, "setaudio") && words.size() > 4) {
        // In "setaudio MediaFile1 volume to 500" word 4 is 500, which gives a gain of 0.5. With
        // fewer words the command ends up in the unknown branch.
        alSourcef(source, AL_GAIN, float(std::atoi(words[4].c_str())) / 1000.0f);
    } else {
        return kMciUnknownCommand;
    }
    return kMciOk;
}

// Sends a music command, writing the message with the error text on failure.
void SendMusic(const char* command, const char* message, const char* value = nullptr)
{
    // The message is a printf format. It needs two %s when a value is given, for the value and the
    // error text, and one when there is none.
    const int32_t error = mciSendStringA(command, nullptr, 0);
    if (error == kMciOk) return;
    char text[1024];
    mciGetErrorStringA(error, text, sizeof text);
    if (value != nullptr)
        g_pDebugConsole->Output(message, value, text);
    else
        g_pDebugConsole->Output(message, text);
}

// The format must hold exactly one %d, which takes the current alias number, so "stop MediaFile%d"
// becomes "stop MediaFile3" while the number is 3.
std::string MusicCommandText(const char* format)
{
    char command[256];
    std::snprintf(command, sizeof command, format, s_aliasNumber);
    return command;
}

} // namespace

int32_t mciSendStringA(const char* command, char* reply, int32_t replySize)
{
    // Emptied before any check, so a caller that ignores the error code reads an empty reply and
    // not what an earlier command left there.
    Reply(reply, replySize, "");
    if (command == nullptr) return kMciUnknownCommand;
    const std::vector<std::string> words = Words(command);
    if (words.size() < 2) return kMciUnknownCommand;
    // Tested before the verb, so "open cdaudio" is refused here and never reaches OpenMusic or the
    // alias table.
    if (Is(words[1], "cdaudio")) return kMciNoDrive;
    if (Is(words[0], "open")) return OpenMusic(words);
    return MusicCommand(words, reply, replySize);
}

bool mciGetErrorStringA(int32_t code, char* text, int32_t size)
{
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code != code) continue;
        Reply(text, size, entry.text);
        return true;
    }
    Reply(text, size, "");
    return false;
}

// Clearing the map runs each alias's destructor, which calls OpenAL, so this belongs before the
// mixer is taken down. The number goes back to 0 because the name it stood for is gone.
void MCI_CloseAll()
{
    s_aliases.clear();
    s_aliasNumber = 0;
}

// ---- music ------------------------------------------------------------------

void MCIMusic_Play(const char* fileName, bool loop)
{
    std::string path = fileName;
    for (char& c : path)
        if (c == '\\') c = '/';
    // A name that starts with either slash counts as a full path and stays as it is. Otherwise the
    // game folder goes in front: "music\a.mp3" with the folder "/game" gives "/game/music/a.mp3".
    if (fileName[0] != '\\' && fileName[0] != '/' && g_LoadSaveServices.gameFolder != nullptr) {
        std::string folder = g_LoadSaveServices.gameFolder();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        path = folder + path;
    }
    // Counted up before the open, so after a failed open the number names an alias that is not in
    // the table, and the commands below each log an error. The other music functions address only
    // this newest number.
    ++s_aliasNumber;
    char command[2048];
    std::snprintf(command, sizeof command, "open \"%s\" type mpegvideo alias MediaFile%d", path.c_str(), s_aliasNumber);
    SendMusic(command, "error opening mp3 file %s - %s\n", path.c_str());
    SendMusic(MusicCommandText("set MediaFile%d time format milliseconds").c_str(),
              "error opening set file time format for %s - %s\n", path.c_str());
    SendMusic(MusicCommandText("set MediaFile%d seek exactly on").c_str(),
              "error opening set file seek exactly for %s - %s\n", path.c_str());
    SendMusic(MusicCommandText(loop ? "play MediaFile%d repeat" : "play MediaFile%d").c_str(),
              "error playing file for %s - %s\n", path.c_str());
    // The source is new and knows nothing of the earlier level, so the volume is sent again for
    // each file.
    MCIMusic_SetVolume(g_MusicVolume);
}

namespace {

// Asks for the state of the current alias. When that fails the reply is empty, which matches
// neither "playing" nor "paused", so both queries below answer false.
std::string MusicMode()
{
    char reply[1024];
    const int32_t error = mciSendStringA(MusicCommandText("status MediaFile%d mode").c_str(), reply, sizeof reply);
    if (error != kMciOk) {
        char text[1024];
        mciGetErrorStringA(error, text, sizeof text);
        g_pDebugConsole->Output("error getting mp3 status - %s\n", text);
    }
    return reply;
}

} // namespace

bool MCIMusic_IsActive()
{
    const std::string mode = MusicMode();
    return strcasecmp(mode.c_str(), "playing") == 0 || strcasecmp(mode.c_str(), "paused") == 0;
}

bool MCIMusic_IsPlaying()
{
    return strcasecmp(MusicMode().c_str(), "playing") == 0;
}

void MCIMusic_Stop()
{
    // The number is tested first so that with no music started no status command is sent for
    // "MediaFile0", which would log an error.
    if (s_aliasNumber == 0 || !MCIMusic_IsActive()) return;
    SendMusic(MusicCommandText("seek MediaFile%d to start").c_str(), "error stopping mp3 file seeking - %s\n");
    SendMusic(MusicCommandText("stop MediaFile%d").c_str(), "error stopping mp3 - %s\n");
    SendMusic(MusicCommandText("close MediaFile%d").c_str(), "error closing mp3 - %s\n");
    // Reset last, since the three commands above take the alias name from this number.
    s_aliasNumber = 0;
}

void MCIMusic_SetVolume(float volume)
{
    if (s_aliasNumber == 0) return;
    // Volume travels as whole thousandths: 0.75 is sent as 750, and MusicCommand turns it back
    // into a gain of 0.75.
    const int32_t value = int32_t(volume * 1000.0f);
    char command[256];
    std::snprintf(command, sizeof command, "setaudio MediaFile%d volume to %d", s_aliasNumber, value);
    const int32_t error = mciSendStringA(command, nullptr, 0);
    if (error == kMciOk) return;
    char text[1024];
    mciGetErrorStringA(error, text, sizeof text);
    g_pDebugConsole->Output("error setting mp3 volume to %g(%d) - %s\n", double(volume), value, text);
}

void MCIMusic_Quit()
{
    MCIMusic_Stop();
    // Also frees aliases that MCIMusic_Stop did not close, such as those opened under an earlier
    // number.
    MCI_CloseAll();
}

int32_t MCIMusic_AliasNumber()
{
    return s_aliasNumber;
}

// ---- CD audio -----------------------------------------------------------------

namespace {

// Shared by all CD commands and cut to 19 characters. A pointer returned by Cd shows the newest
// reply only, so a value needed past the next command has to be copied.
char s_cdReply[20];

const char* Cd(const char* command)
{
    mciSendStringA(command, s_cdReply, sizeof s_cdReply);
    return s_cdReply;
}

int32_t CdNumber(const char* command)
{
    // An empty reply reads as 0, which is how a failed command becomes a plain number.
    return std::atoi(Cd(command));
}

} // namespace

void CD_Init()
{
    Cd("close cdaudio");
    Cd("open cdaudio");
}

bool CD_IsPresent()
{
    // The drive is opened before it is asked. Both commands overwrite s_cdReply, so callers make
    // this check before they fetch the reply they want.
    Cd("open cdaudio");
    return std::strcmp(Cd("status cdaudio media present"), "true") == 0;
}

int32_t CD_GetTrackCount()
{
    Cd("open cdaudio");
    return CD_IsPresent() ? CdNumber("status cdaudio number of tracks") : 0;
}

bool CD_IsPlaying()
{
    Cd("open cdaudio");
    return CD_IsPresent() && std::strcmp(Cd("status cdaudio mode"), "playing") == 0;
}

bool CD_IsPaused()
{
    Cd("open cdaudio");
    if (!CD_IsPresent()) return false;
    const char* mode = Cd("status cdaudio mode");
    // A stopped disc counts as paused here as well.
    return std::strcmp(mode, "paused") == 0 || std::strcmp(mode, "stopped") == 0;
}

int32_t CD_GetTrack()
{
    Cd("open cdaudio");
    Cd("set cdaudio time format tmsf wait");
    if (!CD_IsPresent()) return 0;
    const char* position = Cd("status cdaudio position");
    // The track is the first two characters of the position, so "07:01:30:00" gives 7. With an
    // empty reply the second character is not looked at.
    const char track[3] = {position[0], position[0] != '\0' ? position[1] : '\0', '\0'};
    return std::atoi(track);
}

int32_t CD_GetLength()
{
    Cd("open cdaudio");
    // The length is wanted in milliseconds, so the format is switched for this one question and
    // set back to tmsf afterwards, whether or not a disc was found.
    Cd("set cdaudio time format ms wait");
    const int32_t length = CD_IsPresent() ? CdNumber("status cdaudio length wait") : 0;
    Cd("set cdaudio time format tmsf wait");
    return length;
}

int32_t CD_GetTrackLength(int32_t track)
{
    Cd("open cdaudio");
    // The track count is 0 without a disc, so then every track is refused here.
    if (track < 1 || track > CD_GetTrackCount()) return 0;
    Cd("set cdaudio time format milliseconds wait");
    char command[256];
    std::snprintf(command, sizeof command, "status cdaudio length track %d", track);
    const int32_t length = CD_IsPresent() ? CdNumber(command) : 0;
    Cd("set cdaudio time format tmsf wait");
    return length;
}

int32_t CD_GetPosition()
{
    Cd("open cdaudio");
    Cd("set cdaudio time format milliseconds wait");
    const int32_t position = CD_IsPresent() ? CdNumber("status cdaudio position") : 0;
    Cd("set cdaudio time format tmsf wait");
    return position;
}

int32_t CD_GetTrackPosition()
{
    Cd("open cdaudio");
    Cd("set cdaudio time format tmsf wait");
    if (!CD_IsPresent()) return 0;
    // Copied into a string because the reply buffer is shared. From "07:01:30:00" the minutes at 3
    // and the seconds at 6 give 90000 ms; the frames are dropped, and a reply that is too short
    // counts as 0.
    const std::string position = Cd("status cdaudio position");  // tt:mm:ss:ff
    const int32_t minutes = position.size() >= 5 ? std::atoi(position.substr(3, 2).c_str()) : 0;
    const int32_t seconds = position.size() >= 8 ? std::atoi(position.substr(6, 2).c_str()) : 0;
    return minutes * 60000 + seconds * 1000;
}

void CD_Play(int32_t first, int32_t last)
{
    if (!CD_IsPresent()) return;
    Cd("set cdaudio time format tmsf wait");
    if (last < first) return;
    if (first < 1) first = 1;
    char command[256];
    // In tmsf a bare number is the start of that track, so playing 2 to 3 on a longer disc is sent
    // as "from 2 to 4" to include all of track 3. After the disc's last track there is no next
    // start to name, so the end is left out.
    if (last < CD_GetTrackCount())
        std::snprintf(command, sizeof command, "play cdaudio from %d to %d", first, last + 1);
    else
        std::snprintf(command, sizeof command, "play cdaudio from %d", first);
    Cd(command);
}

void CD_Stop()
{
    if (CD_IsPresent()) Cd("stop cdaudio");
}

void CD_Pause()
{
    if (CD_IsPresent()) Cd("pause cdaudio");
}

void CD_Resume()
{
    if (CD_IsPresent()) Cd("play cdaudio");
}

namespace {

// Plays from the position while the disc plays, else moves there.
void CdGoTo(const char* position)
{
    char command[256];
    // CD_IsPlaying overwrites s_cdReply before the position is used, so the position must not
    // point into that buffer. Both callers pass text of their own, already in the time format they
    // have set.
    std::snprintf(command, sizeof command, CD_IsPlaying() ? "play cdaudio from %s" : "seek cdaudio to %s", position);
    Cd(command);
    Cd("set cdaudio time format tmsf");
}

} // namespace

void CD_SetPosition(int32_t milliseconds)
{
    if (!CD_IsPresent()) return;
    // Has to come before CdGoTo, because the number it sends is read in whatever format is set.
    // CdGoTo puts tmsf back at the end.
    Cd("set cdaudio time format milliseconds wait");
    CdGoTo(std::to_string(milliseconds).c_str());
}

void CD_SetTrackPosition(int32_t milliseconds)
{
    if (!CD_IsPresent()) return;
    const int32_t track = CD_GetTrack();
    if (track == 0) return;
    char position[64];
    // Built as track, minutes and seconds: 90500 ms in track 7 gives "7:1:30", with the part below
    // a second dropped.
    std::snprintf(position, sizeof position, "%d:%d:%d", track, milliseconds / 60000, milliseconds % 60000 / 1000);
    Cd("set cdaudio time format tmsf wait");
    CdGoTo(position);
}

void CD_OpenDoor()
{
    Cd("open cdaudio");
    Cd("set cdaudio door open");
}

void CD_CloseDoor()
{
    Cd("open cdaudio");
    Cd("set cdaudio door closed");
}
