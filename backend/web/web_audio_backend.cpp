#include "backend/web/web_audio_backend.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/audio/audio_format.h"

namespace pulpline::web {

namespace {

// The EM_JS bodies are JavaScript, which clang-format would mangle.
// clang-format off

// The context Emscripten's OpenAL made (AL is its library object); null when there is none.
EM_JS(int, pl_audio_context_state, (), {
    var ctx = typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx : null;
    if (!ctx) return 0;
    return {'suspended': 1, 'running': 2, 'interrupted': 3, 'closed': 4}[ctx.state] || 1;
});

// Seconds the context has played (its currentTime); 0 without one.
EM_JS(double, pl_audio_context_time, (), {
    var ctx = typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx : null;
    return ctx ? ctx.currentTime : 0;
});

// Resumes the context on every gesture until it runs, and again after the browser suspends it (a
// phone call). Only events the browser counts as a gesture try (where it says which those are): any
// other attempt is refused with a console notice. A refused resume leaves the context waiting.
EM_JS(void, pl_audio_listen_for_gestures, (), {
    var ctx = typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx : null;
    if (!ctx || Module['pulplineAudioUnlock']) return;
    var unlock = function() {
        if (ctx.state === 'running' || ctx.state === 'closed') return;
        if (navigator.userActivation && !navigator.userActivation.isActive) return;
        try {
            var p = ctx.resume();
            if (p && p.catch) p.catch(function() {});
        } catch (e) {
        }
    };
    ['pointerdown', 'pointerup', 'touchstart', 'touchend', 'mousedown', 'keydown', 'click'].forEach(function(type) {
        window.addEventListener(type, unlock, {capture: true, passive: true});
    });
    Module['pulplineAudioUnlock'] = unlock;
});

// Suspends a running context while the page is hidden; shown again, resumes the one it suspended.
EM_JS(void, pl_audio_page_hidden, (int hidden), {
    var ctx = typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx : null;
    if (!ctx || ctx.state === 'closed') return;
    try {
        if (hidden) {
            if (ctx.state !== 'running') return;
            Module['pulplineAudioSuspended'] = true;
            var p = ctx.suspend();
            if (p && p.catch) p.catch(function() {});
        } else if (Module['pulplineAudioSuspended']) {
            Module['pulplineAudioSuspended'] = false;
            var q = ctx.resume();
            if (q && q.catch) q.catch(function() {});
        }
    } catch (e) {
    }
});

// 1 when the pulse went to navigator.vibrate.
EM_JS(int, pl_vibrate, (int milliseconds), {
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return 0;
    var activation = navigator.userActivation;
    if (activation && !activation.hasBeenActive) return 0;
    try {
        navigator.vibrate(milliseconds);
        return 1;
    } catch (e) {
        return 0;
    }
});

// clang-format on

constexpr const char* kStates[] = {"none", "suspended", "running", "interrupted", "closed"};

}  // namespace

WebAudioBackend::WebAudioBackend() {
    if (device_.Open()) pl_audio_listen_for_gestures();
}

WebAudioBackend::~WebAudioBackend() { Stop(); }

std::string WebAudioBackend::contextState() const {
    const int state = device_.isOpen() ? pl_audio_context_state() : 0;
    return kStates[std::clamp(state, 0, 4)];
}

double WebAudioBackend::contextSeconds() const { return device_.isOpen() ? pl_audio_context_time() : 0.0; }

void WebAudioBackend::Start(Audio& audio) {
    audio_ = &audio;
    running_ = false;
    droppedTo_ = emscripten_get_now();
    dropOwed_ = 0.0;
    if (device_.isOpen() && !refillTimer_)
        refillTimer_ = emscripten_set_interval(OnRefillTimer, kRefillMs, this);
}

void WebAudioBackend::Stop() {
    if (refillTimer_) emscripten_clear_interval(refillTimer_);
    refillTimer_ = 0;
    device_.Stop();
    audio_ = nullptr;
    running_ = false;
}

void WebAudioBackend::OnRefillTimer(void* self) { static_cast<WebAudioBackend*>(self)->Pump(); }

void WebAudioBackend::SetPageHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (device_.isOpen()) pl_audio_page_hidden(hidden ? 1 : 0);
    // The hidden stretch is not mixed at all: the game stood still through it.
    droppedTo_ = emscripten_get_now();
    dropOwed_ = 0.0;
}

void WebAudioBackend::Pump() {
    if (!audio_ || !device_.isOpen() || hidden_) return;
    const double now = emscripten_get_now();
    running_ = pl_audio_context_state() == 2;
    if (!running_) {
        Drop(now);
        return;
    }
    droppedTo_ = now;
    dropOwed_ = 0.0;
    // The stream starts at the unlock, so its first blocks are the mix of that moment.
    if (!device_.isStarted())
        device_.Start(*audio_);
    else
        device_.Pump();
}

void WebAudioBackend::Drop(double now) {
    const double seconds = std::clamp((now - droppedTo_) / 1000.0, 0.0, kMaxDropSeconds);
    droppedTo_ = now;
    dropOwed_ += seconds * kAudioSampleRate;
    const int block = static_cast<int>(scratch_.size());
    while (dropOwed_ >= 1.0) {
        const int n = static_cast<int>(std::min<double>(dropOwed_, block));
        audio_->Render(scratch_.data(), n);
        dropOwed_ -= n;
    }
}

void WebAudioBackend::OnPlay(const PlayEvent& event) {
    ++played_[Index(event.sound)];
    if (running_ && device_.isStarted()) ++heard_[Index(event.sound)];
}

void WebAudioBackend::OnHaptic(const HapticEvent& event) {
    ++(event.pulse == HapticPulse::Strong ? strong_ : light_);
    vibrations_ += pl_vibrate(event.milliseconds);
}

}  // namespace pulpline::web
