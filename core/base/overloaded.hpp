#pragma once

namespace quorvale {

// A visitor made of several lambdas, one per alternative of a variant.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace quorvale
