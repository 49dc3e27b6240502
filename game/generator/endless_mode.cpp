/*
 * Searches seeds for a level the prover wins. Playing sets the target step and its first
 * candidate; each Step then either sets up a candidate or advances its proof, and a finished proof
 * moves trying_ into next_ or goes on to the following seed. Advance spends one slice per call
 * while ProvenNext repeats Step until next_ is filled, so both work on the same proof. Configure
 * comes first, because the default settings are disabled and make Playing return at once.
 */
#include "game/generator/endless_mode.h"

#include "engine/log/log.h"
#include "engine/object/game_object.h"
#include "engine/prefs/prefs.h"
#include "game/content/level_templates.h"
#include "game/core/text_resources.h"
#include "game/generator/level_generator.h"
#include "game/generator/level_prover.h"

namespace pulpline {

namespace {
// " (Bomb, moving Cutter)": what a discarded level held, for the log.
std::string Kinds(const LevelData& level) {
    std::string s;
    for (const ObstaclePlacementData& o : level.obstacles)
        s += (s.empty() ? " (" : ", ") + std::string(o.route.empty() ? "" : "moving ") +
             std::string(ToString(o.type));
    return s.empty() ? s : s + ")";
}
}  // namespace

EndlessMode::EndlessMode() = default;
EndlessMode::~EndlessMode() = default;

void EndlessMode::Configure(EndlessSettings settings) {
    settings_ = std::move(settings);
    settings_.startSeed &= kEndlessSeedMask;
    current_.reset();
    template_.reset();
    templateStep_ = -1;
    // Zero means no target, so Step idles until Playing sets one.
    target_ = 0;
    next_.reset();
    trying_.reset();
    prover_.reset();
}

bool EndlessMode::Make(int step, uint32_t seed, LevelData& out) const {
    const std::string text = GenerateLevel(seed, step, IdOf(step));
    std::vector<std::string> errors;
    if (ParseLevel(text, "endless step " + std::to_string(step) + " seed " + std::to_string(seed), out,
                   errors))
        return true;
    for (const std::string& e : errors) Log::Error(e);
    return false;
}

void EndlessMode::Playing(int id, uint32_t seed) {
    if (!settings_.enabled) return;
    int nextStep = 1;
    uint32_t from = settings_.startSeed;
    if (IsEndlessId(id)) {
        const int step = StepOf(id);
        seed &= kEndlessSeedMask;
        // A level already held is kept, so repeating a call with the same id and seed regenerates
        // nothing.
        if (!current_ || current_->step != step || current_->seed != seed) {
            EndlessLevel level{step, seed, {}, std::nullopt, {}};
            // Taking over the proven level keeps its record and stats, which a level from Make
            // lacks.
            if (next_ && next_->step == step && next_->seed == seed)
                level = *next_;
            else if (!Make(step, seed, level.data))
                level.step = 0;
            // Step 0 marks a refused level and leaves current_ empty, so CurrentTemplate returns
            // null.
            current_.reset();
            if (level.step) current_ = std::move(level);
        }
        nextStep = step + 1;
        from = NextEndlessSeed(seed);
    } else {
        current_.reset();
    }
    // Compared with the seed the search began from, not candidate_, which changes with each
    // discard and would make a repeated call restart the search.
    if (target_ != nextStep || targetFrom_ != from) {
        target_ = nextStep;
        targetFrom_ = from;
        candidate_ = from;
        triesThisStep_ = 0;
        next_.reset();
        trying_.reset();
        prover_.reset();
    }
}

GameObject* EndlessMode::CurrentTemplate() {
    if (!current_) return nullptr;
    if (!template_ || templateStep_ != current_->step || templateSeed_ != current_->seed) {
        const ThemeData* theme =
            settings_.themes ? FindTheme(*settings_.themes, current_->data.theme) : nullptr;
        // The assignment destroys the previous template, so pointers from earlier calls end here.
        template_ = BuildLevelTemplate(current_->data, theme);
        templateStep_ = current_->step;
        templateSeed_ = current_->seed;
    }
    return template_.get();
}

void EndlessMode::StartCandidate() {
    ++tried_;
    ++triesThisStep_;
    EndlessLevel level{target_, candidate_, {}, std::nullopt, {}};
    // A refused level still counts as a try, and with no prover set the next Step starts on the
    // following seed.
    if (!Make(target_, candidate_, level.data)) {
        ++discarded_;
        candidate_ = NextEndlessSeed(candidate_);
        return;
    }
    Log::Info("endless step " + std::to_string(target_) + ": proving seed " + std::to_string(candidate_));
    prover_ = std::make_unique<LevelProver>(level.data, settings_.themes, settings_.runSeed,
                                            settings_.maxProofSeconds, settings_.measureRope);
    trying_ = std::move(level);
}

void EndlessMode::Step(long long frames) {
    if (next_ || target_ <= 0) return;
    if (!prover_) {
        // A candidate's generation and set-up take a slice of their own.
        StartCandidate();
        return;
    }
    // The difference counts the frames the prover reports, which need not equal the number asked
    // for.
    const long long before = prover_->frames();
    const bool done = prover_->Advance(frames);
    proofFrames_ += prover_->frames() - before;
    if (!done) return;
    trying_->record = prover_->record();
    trying_->stats = prover_->stats();
    // With maxTries at 200, a proof that finishes on the 200th try is accepted whatever its
    // result.
    if (prover_->won() || triesThisStep_ >= settings_.maxTries) {
        if (!prover_->won())
            Log::Warning("endless step " + std::to_string(target_) + ": no level won in " +
                         std::to_string(triesThisStep_) + " tries; offering seed " +
                         std::to_string(candidate_) + " unproven");
        next_ = std::move(trying_);
    } else {
        const std::optional<LevelRecord>& r = trying_->record;
        Log::Info("endless step " + std::to_string(target_) + ": seed " + std::to_string(candidate_) +
                  " discarded, " + (r && r->won ? "lost" : "not won") + " after " +
                  std::to_string(prover_->frames() / 60) + " s, " + std::to_string(r ? r->squeezed : 0) +
                  "/" + std::to_string(trying_->data.fruits.size()) + " fruits, " +
                  std::to_string(trying_->data.obstacles.size()) + " obstacles" + Kinds(trying_->data));
        ++discarded_;
        candidate_ = NextEndlessSeed(candidate_);
    }
    // A moved-from optional still holds a value, so trying_ is cleared after an accepted level
    // too.
    trying_.reset();
    prover_.reset();
}

void EndlessMode::Advance() {
    if (settings_.enabled) Step(settings_.sliceFrames);
}

const EndlessLevel& EndlessMode::ProvenNext() {
    // With no target yet, -1 counts as a level of the set and aims the search at step 1.
    if (target_ <= 0) Playing(-1, 0);
    if (!next_) ++waits_;
    while (!next_) Step(60LL * 3600);
    // The reference points into next_ and ends when Playing changes the target or Configure runs.
    return *next_;
}

void EndlessMode::StartNow(Prefs& prefs) {
    Playing(-1, 0);
    // Waiting at start-up is a load, not a wait in play.
    const int waits = waits_;
    const EndlessLevel& first = ProvenNext();
    waits_ = waits;
    // With firstId 30, step 1 saves level id 30 and level 31.
    prefs.SetInts({{TextResources::KEY_GAME_LEVEL_ID, IdOf(first.step)},
                   {TextResources::KEY_GAME_LEVEL, IdOf(first.step) + 1},
                   {TextResources::KEY_ENDLESS_SEED, static_cast<int>(first.seed)}});
}

}  // namespace pulpline
