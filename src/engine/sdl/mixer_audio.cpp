#include "engine/sdl/mixer_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {
// Enough for every effect of a busy moment; more are added when they run out.
constexpr int kMaxChannels = 64;

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// The mixer opens one SDL device and keeps its id to itself; it is the one open output.
SDL_AudioDeviceID MixerDevice() {
  for (SDL_AudioDeviceID id = 1; id <= 32; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
  return 0;
}

// A package may carry a sound as Ogg Vorbis in place of its WAV (the page's does, at a sixteenth
// of the size): the clip keeps its name and is read from the ".ogg" file beside it.
std::string ClipFile(const std::filesystem::path& root, const std::string& clip) {
  std::filesystem::path file = root / clip;
  std::error_code ec;
  if (file.extension() == ".wav" && !std::filesystem::exists(file, ec)) {
    std::filesystem::path packed = file;
    packed.replace_extension(".ogg");
    if (std::filesystem::exists(packed, ec)) return packed.string();
  }
  return file.string();
}
}  // namespace

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open(std::filesystem::path assetsRoot, int channels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarning(std::string("no sound: ") + SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);  // WAV needs nothing; OGG music only when the decoder is there
  // One channel: every sound of the game is mono, and a stereo device would only mix each
  // sample twice and keep each effect twice over. The desktop plays it on both speakers.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 1, kBufferFrames) != 0) {
    LogWarning(std::string("no sound: ") + Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudioDevice> dev(new MixerAudioDevice(std::move(assetsRoot), std::clamp(channels, 1, kMaxChannels)));
  dev->Settle();  // nothing sounds yet
  return dev;
}

MixerAudioDevice::MixerAudioDevice(std::filesystem::path root, int channels) : root_(std::move(root)) {
  voiceOn_.assign(static_cast<std::size_t>(Mix_AllocateChannels(channels)), 0);
  device_ = MixerDevice();
  Mix_QuerySpec(&rate_, nullptr, nullptr);
}

MixerAudioDevice::~MixerAudioDevice() {
  Wake();  // closing waits for the mixing thread
  Mix_HaltChannel(-1);
  if (music_) Mix_FreeMusic(music_);
  for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Holding the device's lock keeps the mixing thread waiting before its next buffer: no wake-ups
// at all, where a paused SDL device would still wake for every buffer to write silence. The
// last buffer written ended in silence, so the output stops and starts without a click.
void MixerAudioDevice::Settle() {
  // Each question to the mixer takes the device's lock: music that loops is known to play.
  if (held_ || device_ == 0 || (musicVoice_ != 0 && musicLoops_)) return;
  if (Mix_PlayingMusic() || Mix_Playing(-1) > 0) return;
  SDL_LockAudioDevice(device_);
  held_ = true;
}

void MixerAudioDevice::Wake() {
  if (!held_) return;
  held_ = false;
  SDL_UnlockAudioDevice(device_);
}

void MixerAudioDevice::FollowClock(const Timeline*) { Settle(); }

Mix_Chunk* MixerAudioDevice::Chunk(const std::string& clip) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
  if (missing_.count(clip)) return nullptr;
  Mix_Chunk* c = Mix_LoadWAV(ClipFile(root_, clip).c_str());
  if (!c) {
    missing_.insert(clip);
    LogWarning("cannot play " + clip + ": " + Mix_GetError());
    return nullptr;
  }
  // The conversion to the device's format works in a buffer several times the result's size;
  // only the result is kept.
  if (c->allocated)
    if (void* fit = SDL_realloc(c->abuf, c->alen)) c->abuf = static_cast<Uint8*>(fit);
  chunks_[clip] = c;
  return c;
}

int MixerAudioDevice::FreeChannel() {
  for (int ch = 0; ch < channels(); ++ch)
    if (!Mix_Playing(ch)) return ch;
  if (channels() >= kMaxChannels) return -1;
  const int old = channels();
  voiceOn_.resize(static_cast<std::size_t>(Mix_AllocateChannels(std::min(kMaxChannels, old * 2))), 0);
  return channels() > old ? old : -1;
}

int MixerAudioDevice::ChannelOf(int voice) const {
  if (voice <= 0 || voice == musicVoice_) return -1;
  auto it = std::find(voiceOn_.begin(), voiceOn_.end(), voice);
  return it == voiceOn_.end() ? -1 : static_cast<int>(it - voiceOn_.begin());
}

int MixerAudioDevice::Play(const std::string& clip, float volume, bool loop) {
  Mix_Chunk* chunk = Chunk(clip);
  if (!chunk) return 0;
  const int ch = FreeChannel();
  if (ch < 0) {
    Log("no free sound channel for " + clip);
    return 0;
  }
  // The volume goes on before the first sample is mixed.
  Mix_Volume(ch, MixVolume(volume));
  if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
    LogWarning("cannot play " + clip + ": " + Mix_GetError());
    return 0;
  }
  Wake();
  const int voice = nextVoice_++;
  voiceOn_[static_cast<std::size_t>(ch)] = voice;
  return voice;
}

int MixerAudioDevice::PlayStream(const std::string& clip, float volume, bool loop) {
  if (missing_.count(clip)) return 0;
  if (!music_ || musicClip_ != clip) {
    if (music_) Mix_FreeMusic(music_);  // halts it first
    musicClip_.clear();
    musicVoice_ = 0;
    music_ = Mix_LoadMUS(ClipFile(root_, clip).c_str());
    if (!music_) {
      missing_.insert(clip);
      LogWarning("cannot play " + clip + ": " + Mix_GetError());
      return 0;
    }
    musicClip_ = clip;
  }
  Mix_VolumeMusic(MixVolume(volume));
  musicVoice_ = 0;
  if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
    LogWarning("cannot play " + clip + ": " + Mix_GetError());
    return 0;
  }
  Wake();
  musicVoice_ = nextVoice_++;
  musicLoops_ = loop;
  return musicVoice_;
}

void MixerAudioDevice::Stop(int voice) {
  if (voice > 0 && voice == musicVoice_) {
    Mix_HaltMusic();
    musicVoice_ = 0;
    return;
  }
  // A voice that ended long ago may share its channel with a newer one: only the newest is stopped.
  const int ch = ChannelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  voiceOn_[static_cast<std::size_t>(ch)] = 0;
}

bool MixerAudioDevice::IsPlaying(int voice) {
  if (voice > 0 && voice == musicVoice_) return Mix_PlayingMusic() != 0;
  const int ch = ChannelOf(voice);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerAudioDevice::SetVolume(int voice, float volume) {
  if (voice > 0 && voice == musicVoice_) {
    Mix_VolumeMusic(MixVolume(volume));
    return;
  }
  const int ch = ChannelOf(voice);
  if (ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

std::optional<float> MixerAudioDevice::VolumeOf(int voice) const {
  if (voice > 0 && voice == musicVoice_) return static_cast<float>(Mix_VolumeMusic(-1)) / MIX_MAX_VOLUME;
  const int ch = ChannelOf(voice);
  if (ch < 0) return std::nullopt;
  return static_cast<float>(Mix_Volume(ch, -1)) / MIX_MAX_VOLUME;
}

void MixerAudioDevice::StopAll() {
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  musicVoice_ = 0;
  std::fill(voiceOn_.begin(), voiceOn_.end(), 0);
}

}  // namespace engine::sdl
