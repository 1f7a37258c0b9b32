// Box2D turns a body's angle into its rotation with the C library's sinf and cosf (and
// sincosf, which the compiler makes of the two), and back with atan2f. Those differ from
// machine to machine (glibc's sinf is another in about one call in seventy than the
// browser build's musl, and glibc picks its version by the CPU), so a part turned by the
// game would sit a last bit apart natively and in the browser. The game defines them here
// from its own trigonometry, for Box2D and every other caller in the program: the
// executable's definitions come before the C library's, natively and in WebAssembly.
//
// Nothing here includes the C library's maths header, whose declarations these would
// have to match to the letter.
#include "platform/portable_math.h"

namespace qf {
// Physics calls it, so that the linker takes this file whenever Box2D is there.
void useTheGamesTrigonometryInBox2D() {}
}  // namespace qf

extern "C" {

float sinf(float x) { return qf::pm::sin(x); }
float cosf(float x) { return qf::pm::cos(x); }
void sincosf(float x, float* s, float* c) {
  *s = qf::pm::sin(x);
  *c = qf::pm::cos(x);
}
float atan2f(float y, float x) { return qf::pm::atan2(y, x); }

}  // extern "C"
