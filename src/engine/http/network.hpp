#pragma once
// The network the game runs with: the fetch helper on the desktop, the browser's fetch in a page.
#ifdef __EMSCRIPTEN__
#include "engine/http/browser_http.hpp"
namespace engine::http {
using GameHttp = BrowserHttp;
}
#else
#include "engine/http/helper_http.hpp"
namespace engine::http {
using GameHttp = HelperHttp;
}
#endif
