// fdfamily.h - Candidate keys by saturating a family of dependencies.
//
// A family is a func_dep_set whose members all hold. Unify derives new
// members, AddToFamily inserts one while pruning what it trivially implies,
// and SimplifyFamily repeats whole passes until one changes nothing. The
// functions change none of their arguments and write to no stream.

#ifndef FDKEYS_FDFAMILY_FDFAMILY_H_
#define FDKEYS_FDFAMILY_FDFAMILY_H_

#include "library/fd.h"

/// 1 when fd1 follows trivially from fd2: fd2's left side lies in fd1's and
/// fd1's right side in fd2's.
int ImpliedBy(const func_dep& fd1, const func_dep& fd2);

/// X1 + (X2 - Y1) -> Y1 + Y2 for fd1 = X1 -> Y1 and fd2 = X2 -> Y2.
func_dep Unify(const func_dep& fd1, const func_dep& fd2);

/// family with nfd, widened to X -> X + Y, inserted unless a member implies
/// it, and without the members that it implies.
func_dep_set AddToFamily(const func_dep_set& family, const func_dep& nfd);

/// family after inserting both unifications of nfd with every member.
func_dep_set TakeNewFD(const func_dep_set& family, const func_dep& nfd);

/// Applies TakeNewFD with every member, pass after pass, until a pass ends
/// with the family it began with.
func_dep_set SimplifyFamily(const func_dep_set& notsimple);

/// The keys of the relation over every attribute of x: the left sides of the
/// members of the saturated family x + {all -> all} whose right side is all.
attribute_set_set FamilyKeys(const func_dep_set& x);

/// Calls made so far, for tests that check the saturation's structure.
struct FamilyCallCounts {
  long take_new_fd = 0;
  long add_to_family = 0;
};
FamilyCallCounts& CallCounts();

#endif  // FDKEYS_FDFAMILY_FDFAMILY_H_
