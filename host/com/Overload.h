// Builds one visitor for std::visit out of several lambdas.
#pragma once

namespace com {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace com
