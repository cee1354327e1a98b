/*
 * Drives coroutine sequences from the frame loop. Start wraps a Seq in a SeqEntry and runs it to
 * its first wait; a WaitAwaiter then records in that entry which coroutine to continue and when,
 * and Resume or ResumeEndOfFrame continues it in a later pass. Stopping just sets a flag, and
 * Compact frees entries when no pass is under way, because a pass holds raw pointers to them. The
 * runtime's frame count must advance between calls to Resume, or the waits stay put.
 */
#include "platform/runtime/sequence.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/log.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace rt {

// A nested sequence hands control straight to the one awaiting it. A root has no continuation, so
// it marks the entry finished and returns to the resume call in RunEntry.
std::coroutine_handle<> Seq::promise_type::Final::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation) return p.continuation;
  if (p.entry) p.entry->finished = true;
  return std::noop_coroutine();
}

void WaitAwaiter::await_suspend(Seq::Handle h) {
  SeqEntry* e = h.promise().entry;
  // Without an entry no scheduler would wake this coroutine; it simply stays suspended.
  if (!e) return;
  auto& t = Runtime::Current().time();
  double s = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
  // This is the innermost coroutine, which may be nested several levels below the entry's root.
  e->resumePoint = h;
  e->wait = kind;
  e->startFrame = t.frameCount;
  e->until = until;
  if (kind == WaitKind::Seconds) e->target = t.time + s;
  if (kind == WaitKind::UnscaledSeconds) e->target = t.unscaledTime + s;
}

bool SequenceHandle::IsRunning() const {
  auto* rt = Runtime::CurrentOrNull();
  return rt && id_ != 0 && rt->sequences().IsRunning(id_);
}

SequenceScheduler::~SequenceScheduler() { Clear(); }

void SequenceScheduler::Clear() {
  // Destroying a frame can run destructors that touch the scheduler: move the entries out first.
  auto old = std::move(entries_);
  entries_.clear();
  byId_.clear();
  old.clear();
}

SequenceHandle SequenceScheduler::Start(Component* host, Seq&& seq) {
  if (!seq) return {};
  if (!host || host->IsDestroyed()) {
    LogWarning("A sequence was started on a destroyed object; it does not run.");
    return {};
  }
  auto e = std::make_unique<SeqEntry>();
  e->id = ++nextId_;
  e->host = host;
  e->hostLife = host->LifeHandle();
  e->root = std::move(seq);
  e->root.handle().promise().entry = e.get();
  e->resumePoint = e->root.handle();
  SeqEntry* raw = e.get();
  entries_.push_back(std::move(e));
  byId_[raw->id] = raw;
  SequenceHandle handle(raw->id);
  // Raised so that a Start or Stop made by the sequence itself cannot free entries while this one
  // runs.
  ++passDepth_;
  RunEntry(raw);
  --passDepth_;
  Compact();
  return handle;
}

void SequenceScheduler::RunEntry(SeqEntry* e) {
  e->wait = WaitKind::None;
  e->until = nullptr;
  e->running = true;
  // Copied first, since the coroutine overwrites resumePoint at its next wait.
  auto point = e->resumePoint;
  point.resume();
  e->running = false;
  if (e->finished) {
    auto& p = e->root.handle().promise();
    if (p.error) {
      try {
        std::rethrow_exception(p.error);
      } catch (const std::exception& ex) {
        LogErrorf("Exception in a sequence of {}: {}", e->host ? std::string(e->host->typeName()) : "?", ex.what());
      } catch (...) {
        LogErrorf("Unknown exception in a sequence of {}", e->host ? std::string(e->host->typeName()) : "?");
      }
    }
  }
}

void SequenceScheduler::Stop(SequenceHandle& h) {
  auto it = byId_.find(h.id());
  // A sequence stopping itself goes on to its next wait, as its running frame cannot be destroyed;
  // a later Compact frees it.
  if (it != byId_.end()) it->second->stopped = true;
  h = SequenceHandle();
  Compact();
}

void SequenceScheduler::StopAll(Component* host) {
  for (auto& e : entries_)
    if (e->host == host) e->stopped = true;
  Compact();
}

bool SequenceScheduler::IsRunning(uint64_t id) const {
  auto it = byId_.find(id);
  if (it == byId_.end()) return false;
  const SeqEntry* e = it->second;
  if (e->finished || e->stopped) return false;
  auto l = e->hostLife.lock();
  return l && !l->dead;
}

size_t SequenceScheduler::Count() const {
  size_t n = 0;
  for (auto& e : entries_)
    if (IsRunning(e->id)) ++n;
  return n;
}

void SequenceScheduler::Resume() {
  auto& t = Runtime::Current().time();
  ++passDepth_;
  // Indexed because a resumed sequence may start others and grow the vector.
  for (size_t i = 0; i < entries_.size(); ++i) {
    SeqEntry* e = entries_[i].get();
    if (e->finished || e->stopped || e->running) continue;
    auto life = e->hostLife.lock();
    if (!life || life->dead) {
      e->stopped = true;
      continue;
    }
    if (!e->host->gameObject() || !e->host->gameObject()->activeInHierarchy()) continue;  // paused
    if (e->startFrame >= t.frameCount) continue;  // never resume in the frame the wait began
    bool ready = false;
    switch (e->wait) {
      // The tolerance absorbs rounding: with a target of 0.5, an accumulated 0.4999995 already
      // counts.
      case WaitKind::Seconds: ready = t.time + 1e-6 >= e->target; break;
      case WaitKind::UnscaledSeconds: ready = t.unscaledTime + 1e-6 >= e->target; break;
      case WaitKind::NextFrame: ready = true; break;
      case WaitKind::Until: {
        bool r = false;
        Runtime::Guard("sequence condition", [&] { r = e->until ? e->until() : true; });
        ready = r;
        break;
      }
      case WaitKind::EndOfFrame:
      case WaitKind::None: break;
    }
    if (ready) RunEntry(e);
  }
  --passDepth_;
  Compact();
}

void SequenceScheduler::ResumeEndOfFrame() {
  eofScratch_.clear();
  // A snapshot, so a sequence that waits for the end of frame again in this pass is not run twice.
  for (auto& e : entries_)
    if (e->wait == WaitKind::EndOfFrame && !e->finished && !e->stopped) eofScratch_.push_back(e.get());
  if (eofScratch_.empty()) return;
  ++passDepth_;
  for (SeqEntry* e : eofScratch_) {
    if (e->finished || e->stopped || e->wait != WaitKind::EndOfFrame) continue;
    auto life = e->hostLife.lock();
    if (!life || life->dead) {
      e->stopped = true;
      continue;
    }
    if (!e->host->gameObject()->activeInHierarchy()) continue;
    RunEntry(e);
  }
  --passDepth_;
  Compact();
}

void SequenceScheduler::Compact() {
  if (passDepth_ > 0) return;
  bool any = false;
  for (auto& e : entries_) {
    // Hosts that died since the last call are noticed here, so their frames are freed without an
    // explicit Stop.
    if (!e->running && !(e->finished || e->stopped)) {
      auto l = e->hostLife.lock();
      if (!l || l->dead) e->stopped = true;
    }
    if (!e->running && (e->finished || e->stopped)) any = true;
  }
  if (!any) return;
  // Entries leave both containers before their frames are destroyed, as destructors may call back
  // into the scheduler.
  std::vector<std::unique_ptr<SeqEntry>> dead;
  for (auto& e : entries_)
    if (!e->running && (e->finished || e->stopped)) {
      byId_.erase(e->id);
      dead.push_back(std::move(e));
    }
  std::erase_if(entries_, [](auto& p) { return !p; });
  ++passDepth_;  // frames being freed may stop other sequences
  dead.clear();
  --passDepth_;
}

}  // namespace rt
