// The page's audio device over WebAudio: the audio graph starts at the first
// click or key on the page, as browsers require; until then the mixed sound
// is dropped at the game clock's pace. The frame loop's samples go to a ring
// in the page that a script processor node drains (resampled when the
// browser will not run at the game's rate).
#include <emscripten.h>

#include <algorithm>

#include "platform/audio.h"

namespace platform {
namespace {

constexpr int32_t TargetMs = 40;  // the ring's fill after each frame

// clang-format off
EM_JS(void, JsAudioInit, (int rate), {
  var a = Module.vornAudio = {rate: rate, ctx: null, size: 16384, w: 0, r: 0};
  a.left = new Float32Array(a.size);
  a.right = new Float32Array(a.size);
  a.pos = 0;
  function start() {
    if (a.ctx) {
      if (a.ctx.state === 'suspended') a.ctx.resume();
      return;
    }
    var C = window.AudioContext || window.webkitAudioContext;
    if (!C) return;
    try { a.ctx = new C({sampleRate: rate}); } catch (e) {
      try { a.ctx = new C(); } catch (e2) { return; }
    }
    var step = rate / a.ctx.sampleRate;
    var node = a.ctx.createScriptProcessor(512, 0, 2);
    node.onaudioprocess = function(ev) {
      var l = ev.outputBuffer.getChannelData(0), r = ev.outputBuffer.getChannelData(1);
      for (var k = 0; k < l.length; k++) {
        var at = a.r + Math.floor(a.pos);
        if (at < a.w) {
          l[k] = a.left[at % a.size];
          r[k] = a.right[at % a.size];
          a.pos += step;
        } else {
          l[k] = r[k] = 0;
        }
      }
      var whole = Math.floor(a.pos);
      a.r += whole;
      a.pos -= whole;
    };
    node.connect(a.ctx.destination);
    a.node = node;
    if (a.ctx.state === 'suspended') a.ctx.resume();
  }
  ['pointerdown', 'mousedown', 'keydown', 'touchstart'].forEach(function(t) {
    addEventListener(t, start, true);
  });
});

// Frames waiting in the ring; -1 while the audio graph is not running.
EM_JS(int, JsAudioQueued, (), {
  var a = Module.vornAudio;
  if (!a || !a.ctx || a.ctx.state !== 'running') return -1;
  return a.w - a.r;
});

EM_JS(void, JsAudioPush, (const int16_t* samples, int frames), {
  var a = Module.vornAudio;
  var base = samples >> 1;
  for (var k = 0; k < frames && a.w - a.r < a.size; k++, a.w++) {
    a.left[a.w % a.size] = HEAP16[base + 2 * k] / 32768;
    a.right[a.w % a.size] = HEAP16[base + 2 * k + 1] / 32768;
  }
});
// clang-format on

class WebAudioOut final : public detail::AudioOut {
 public:
  explicit WebAudioOut(int32_t rate) : rate_(rate) { JsAudioInit(rate); }

  int32_t Wanted(uint32_t now) override {
    const uint32_t since = started_ ? now - last_ : 0;
    started_ = true;
    last_ = now;
    running_ = JsAudioQueued() >= 0;
    if (!running_) return int32_t(std::min<uint64_t>(uint64_t(since) * uint64_t(rate_) / 1000, 1 << 16));
    return std::max(0, rate_ * TargetMs / 1000 - JsAudioQueued());
  }

  void Write(const int16_t* stereo, int32_t frames) override {
    if (running_ && frames > 0) JsAudioPush(stereo, frames);
  }

  bool Close(std::string*, std::string*) override { return true; }

 private:
  int32_t rate_;
  bool started_ = false, running_ = false;
  uint32_t last_ = 0;
};

}  // namespace

detail::AudioOut* detail::OpenDeviceAudio(int32_t rate, std::string*) { return new WebAudioOut(rate); }

}  // namespace platform
