// placeholder, replaced by the registry stand-in
namespace reg {}
