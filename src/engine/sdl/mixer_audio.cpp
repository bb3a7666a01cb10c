#include "engine/sdl/mixer_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {
// Enough for every effect of a busy moment plus the music; more are added when they run out.
constexpr int kMaxChannels = 64;

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open(std::filesystem::path assetsRoot, int channels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log(std::string("no sound: ") + SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);  // WAV needs nothing; OGG music only when the decoder is there
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log(std::string("no sound: ") + Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::unique_ptr<MixerAudioDevice>(new MixerAudioDevice(std::move(assetsRoot), std::clamp(channels, 1, kMaxChannels)));
}

MixerAudioDevice::MixerAudioDevice(std::filesystem::path root, int channels) : root_(std::move(root)) {
  voiceOn_.assign(static_cast<std::size_t>(Mix_AllocateChannels(channels)), 0);
}

MixerAudioDevice::~MixerAudioDevice() {
  Mix_HaltChannel(-1);
  for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioDevice::Chunk(const std::string& clip) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
  if (missing_.count(clip)) return nullptr;
  Mix_Chunk* c = Mix_LoadWAV((root_ / clip).string().c_str());
  if (!c) {
    missing_.insert(clip);
    Log("cannot play " + clip + ": " + Mix_GetError());
    return nullptr;
  }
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
  if (voice <= 0) return -1;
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
    Log("cannot play " + clip + ": " + Mix_GetError());
    return 0;
  }
  const int voice = nextVoice_++;
  voiceOn_[static_cast<std::size_t>(ch)] = voice;
  return voice;
}

void MixerAudioDevice::Stop(int voice) {
  // A voice that ended long ago may share its channel with a newer one: only the newest is stopped.
  const int ch = ChannelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  voiceOn_[static_cast<std::size_t>(ch)] = 0;
}

bool MixerAudioDevice::IsPlaying(int voice) {
  const int ch = ChannelOf(voice);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerAudioDevice::SetVolume(int voice, float volume) {
  const int ch = ChannelOf(voice);
  if (ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

std::optional<float> MixerAudioDevice::VolumeOf(int voice) const {
  const int ch = ChannelOf(voice);
  if (ch < 0) return std::nullopt;
  return static_cast<float>(Mix_Volume(ch, -1)) / MIX_MAX_VOLUME;
}

void MixerAudioDevice::StopAll() {
  Mix_HaltChannel(-1);
  std::fill(voiceOn_.begin(), voiceOn_.end(), 0);
}

}  // namespace engine::sdl
