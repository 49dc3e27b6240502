/*
 * Lowers the rendering quality when frames run slow and raises it again after a long steady
 * stretch. Observe gathers frame intervals into a period, Judge reduces a full period to one mean
 * and may move a step, and QualityFor turns the current step into renderer settings. Slow frames
 * move towards kLast, steady ones towards 0. Each move drops the unfinished period and ignores the
 * next settleFrames intervals.
 */
#include "backend/gl/quality_ladder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pulpline::gl {

namespace {
constexpr double kLongestIntervalMs = 1000.0;  // a stall (a dragged window) counts as this
}  // namespace

// Infinity stays infinite as time is added, so a step down before any climb never doubles the
// wait.
QualityLadder::QualityLadder(const Tuning& tuning)
    : tuning_(tuning),
      settle_(tuning.settleFrames),
      sinceUpMs_(std::numeric_limits<double>::infinity()),
      upWaitMs_(tuning.firstUpWaitMs) {}

bool QualityLadder::Observe(double intervalMs) {
    if (pinned_) return false;
    if (settle_ > 0) {
        --settle_;
        return false;
    }
    const double ms = std::isfinite(intervalMs) ? std::clamp(intervalMs, 0.0, kLongestIntervalMs) : 0.0;
    period_[frames_++] = ms;
    periodSum_ += ms;
    if ((periodSum_ < tuning_.periodMs || frames_ < tuning_.periodFrames) && frames_ < kMaxPeriodFrames)
        return false;
    return Judge();
}

bool QualityLadder::Judge() {
    // The mean without the slowest fifth: a lone long frame is not the GPU falling behind.
    const int keep = frames_ - frames_ / 5;
    // Only partitions: the smallest `keep` intervals come first, unsorted. Ten frames keep eight;
    // fewer than five keep all.
    std::nth_element(period_.begin(), period_.begin() + (keep - 1), period_.begin() + frames_);
    double sum = 0.0;
    for (int i = 0; i < keep; ++i) sum += period_[i];
    const double elapsed = periodSum_;
    measuredMs_ = sum / keep;
    frames_ = 0;
    periodSum_ = 0.0;
    sinceUpMs_ += elapsed;

    if (measuredMs_ > tuning_.slowMs) {
        steadyMs_ = 0.0;
        if (step_ == kLast) return false;
        // Down soon after going up: that step was too much, and the next try waits longer.
        if (sinceUpMs_ < tuning_.failedUpMs) upWaitMs_ *= 2.0;
        MoveTo(step_ + 1);
        return true;
    }
    // A mean between steadyMs and slowMs holds the step but restarts the steady count.
    steadyMs_ = measuredMs_ <= tuning_.steadyMs ? steadyMs_ + elapsed : 0.0;
    if (step_ > 0 && sinceUpMs_ >= tuning_.trialMs && steadyMs_ >= upWaitMs_) {
        MoveTo(step_ - 1);
        sinceUpMs_ = 0.0;
        return true;
    }
    return false;
}

void QualityLadder::MoveTo(int step) {
    step_ = step;
    ++changes_;
    steadyMs_ = 0.0;
    Restart();
}

void QualityLadder::Restart() {
    frames_ = 0;
    periodSum_ = 0.0;
    settle_ = tuning_.settleFrames;
}

void QualityLadder::Pin(std::optional<int> step) {
    if (!step) {
        if (!pinned_) return;
        pinned_ = false;
        steadyMs_ = 0.0;
        Restart();
        return;
    }
    pinned_ = true;
    const int wanted = std::clamp(*step, 0, kLast);
    // Pinning the step already in use changes nothing on screen, so it isn't counted as a change.
    if (wanted != step_) MoveTo(wanted);
}

RenderQuality QualityLadder::QualityFor(float pixelRatio) const {
    const QualityStep& q = current();
    const float ratio = std::isfinite(pixelRatio) && pixelRatio > 0.0f ? pixelRatio : 1.0f;
    RenderQuality out;
    // A step ratio of 1.5 on a screen of ratio 3 gives 0.5; on ratio 1 it is capped at 1.
    out.scale = std::min(1.0f, q.pixelRatio / ratio);
    out.shadowTaps = q.shadowTaps;
    out.shadowMapSize = q.shadowMapSize;
    out.multisample = q.multisample;
    return out;
}

}  // namespace pulpline::gl
