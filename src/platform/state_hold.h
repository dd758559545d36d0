// Keeps one shared-state file to one chain of programs. While a program of the chain
// runs it holds an exclusive lock on a companion file beside the state file, and the
// lock goes along when it starts the next program: the descriptor stays open across the
// exec and TILL_STATE_HOLD names it, so no moment opens between two programs of one chain
// in which a second chain could take the same file and overwrite what the first hands on.
#pragma once

#include <memory>
#include <string>

namespace till {

// Released when the value goes (the program ends).
class StateHold {
 public:
  virtual ~StateHold() = default;
  // The companion file that carries the lock.
  virtual const std::string& lock_path() const = 0;
};

// The hold of the state file `state_path` for this program: the one the program before
// it in the chain handed over, or a new one. Another running program holds the file:
// BasicError 70. The companion file cannot be made: the I/O error (57, 75).
std::unique_ptr<StateHold> take_state_hold(const std::string& state_path);

// Called just before the exec that starts the next program of the chain (keep), and
// after an exec that failed (not keep): the hold's descriptor goes through that exec
// alone. Every other program started (a print command, the card client) gets none, so
// that one still running after this program has died cannot keep the file held.
// False when this process holds no state file.
bool keep_state_hold_through_exec(bool keep);

}  // namespace till
