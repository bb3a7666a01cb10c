/*
 * Serves a folder's feeds and pictures over HTTP, breaking answers in the ways its configuration
 * asks for. The command line fills a Config, the constructor registers the handlers, and Start
 * binds the port before the listening thread begins. A request is recorded and printed before it
 * is routed; a GET then goes to Answer, which chooses a body and hands it to Send. One mutex and
 * one condition variable cover both the request list and the stop flag, so waiting callers and
 * hanging answers are woken through the same pair.
 */
#include "promo_server.hpp"

#include "lenient_http.hpp"

#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>

namespace promo_server {
namespace {

// Feed names the game asks for, and the file of the folder that holds each.
struct FeedFile {
  const char* path;
  const char* file;
};
constexpr FeedFile kFeeds[] = {
    {"/BannerXMLOut.php", "BannerXMLOut.xml"},
    {"/CrossPromotionXMLOut.php", "CrossPromotionXMLOut.xml"},
    {"/PushCampaignXMLOut.php", "PushCampaignXMLOut.xml"},
};

// The flag tells a missing file from an empty one, as both return an empty string.
std::string ReadAll(const std::filesystem::path& p, bool& found) {
  std::ifstream in(p, std::ios::binary);
  found = static_cast<bool>(in);
  return found ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// PNG stores its numbers with the highest byte first: 10000 is 0x2710 and comes out as 00 00 27
// 10.
void PutBe32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers the type and the data. An empty IEND
// therefore has length 0 but still a checksum over its four letters.
void Chunk(std::string& out, const char* type, const std::string& data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBe32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

std::string Ihdr(std::uint32_t w, std::uint32_t h, int depth = 8) {
  std::string d;
  PutBe32(d, w);
  PutBe32(d, h);
  d += static_cast<char>(depth);
  d += '\x00';  // grey
  // Compression method, filter method and no interlacing; they bring the header to the 13 bytes
  // PNG requires.
  d += std::string(3, '\0');
  return d;
}

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

/// A well-formed black-and-white PNG of 10000 x 10000 pixels: small on the wire, 400 MB as RGBA.
const std::string& HugePng() {
  // Built on the first call and shared by later ones; the language makes concurrent first calls
  // wait for the one that builds it.
  static const std::string png = [] {
    constexpr std::uint32_t side = 10000;
    std::string out = kPngSignature;
    Chunk(out, "IHDR", Ihdr(side, side, 1));  // one bit a pixel keeps making it quick
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    // 1251 bytes: one filter byte, then 10000 / 8 = 1250 bytes of pixels. All zero means no filter
    // and a black row, so the same buffer serves for every row.
    std::string row(side / 8 + 1, '\0');
    std::string idat;
    std::vector<unsigned char> buf(1 << 16);
    for (std::uint32_t y = 0; y < side; ++y) {
      z.next_in = reinterpret_cast<Bytef*>(row.data());
      z.avail_in = static_cast<uInt>(row.size());
      const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
      // A completely filled buffer may mean that more output is pending, so deflate is called
      // again until it leaves room. On the last row this also drains the end of the stream.
      do {
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(buf.size());
        deflate(&z, flush);
        idat.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
      } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    Chunk(out, "IDAT", idat);
    Chunk(out, "IEND", "");
    return out;
  }();
  return png;
}

/// Starts like a 64 x 64 PNG, then its picture data is noise and the file ends early.
std::string BadPng() {
  std::string out = kPngSignature;
  Chunk(out, "IHDR", Ihdr(64, 64));
  std::string noise(300, '\0');
  // The sequence starts 7, 158, 53, which is no valid zlib header, so decompression fails although
  // the chunk's own length and checksum are right.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 151 + 7) & 0xFF);
  Chunk(out, "IDAT", noise);
  return out;
}

std::string Garbage(std::size_t n) {
  // The fixed seed gives the same bytes for the same size on every run, so a failure can be
  // repeated.
  std::mt19937 gen(12345);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string ContentType(const std::string& path) {
  auto ends = [&](const char* tail) {
    const std::string t(tail);
    return path.size() >= t.size() && path.compare(path.size() - t.size(), t.size(), t) == 0;
  };
  if (ends(".png")) return "image/png";
  if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
  if (ends(".xml")) return "text/xml; charset=utf-8";
  return "application/octet-stream";
}

/// Only plain relative names: letters, digits, '.', '-', '_' and '/', and no "..".
bool SafePath(const std::string& p) {
  if (p.size() < 2 || p[0] != '/' || p.find("..") != std::string::npos) return false;
  for (char c : p)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '/')) return false;
  return true;
}

}  // namespace

struct Server::Impl {
  Config config;
  LenientServer http;
  std::thread thread;
  // Guards requests and stopping. It is mutable because the const queries lock it too.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<std::string> requests;
  bool stopping = false;

  // Called without the mutex held, from Start and from the worker threads, so a custom print
  // function must cope with overlapping calls.
  void Print(const std::string& line) {
    if (config.print)
      config.print(line);
    else
      std::cout << line << std::endl;
  }

  bool Faulty(const httplib::Request& req) const {
    return config.faults.only.empty() || req.path.find(config.faults.only) != std::string::npos;
  }

  // Keeps the worker thread until Stop sets the flag, then returns with the response unfilled. If
  // the flag is already set it returns at once.
  void Hang() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return stopping; });
  }

  void Send(const httplib::Request& req, httplib::Response& res, std::string body, const std::string& type) {
    const Faults& f = config.faults;
    if (Faulty(req) && f.reset) {
      // The provider runs after Send has returned, so it shares ownership of the body instead of
      // referring to a local.
      auto shared = std::make_shared<std::string>(std::move(body));
      const std::size_t half = shared->size() / 2;
      res.set_content_provider(shared->size(), type,
                               [shared, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // For a 10-byte body the header announces 10, the first call
                                 // writes 5, and the next one, at offset 5, fails and ends the
                                 // connection.
                                 if (offset >= half) return false;  // cut the connection here
                                 sink.write(shared->data() + offset, half - offset);
                                 return true;
                               });
      return;
    }
    res.set_content(body, type);
  }

  // The order of the checks decides which fault wins: hanging, then the error page, before the
  // path is looked at. The reset fault sits in Send, so it combines with garbage, dropped elements
  // and false pictures, but leaves redirects and 404 answers whole.
  void Answer(const httplib::Request& req, httplib::Response& res) {
    const Faults& f = config.faults;
    const bool faulty = Faulty(req);
    if (faulty && f.hang) return Hang();
    if (faulty && f.error500) {
      res.status = 500;
      res.set_content("<html><head><title>500 Internal Server Error</title></head><body><h1>Internal Server "
                      "Error</h1><p>The server could not answer.</body></html>",
                      "text/html");
      return;
    }
    if (req.path == "/ReportReceiver.php") return Send(req, res, "OK", "text/plain");
    // "/redirect/N" sends the client on N more times before it arrives; "/redirect/file" sends
    // it to a local file, which a client must refuse to follow.
    if (req.path.rfind("/redirect/", 0) == 0) {
      const std::string rest = req.path.substr(10);
      if (rest == "file") return res.set_redirect("file:///etc/hostname");
      int n = 0;
      // A character that is no digit throws the number far below zero: "3x" ends at -1000000 and
      // "x3" at -9999997, both answered with 404. An empty rest stays 0 and counts as arrived.
      for (char c : rest) n = std::isdigit(static_cast<unsigned char>(c)) ? n * 10 + (c - '0') : -1000000;
      if (n < 0) {
        res.status = 404;
        return;
      }
      if (n == 0) return Send(req, res, "arrived", "text/plain");
      return res.set_redirect(base + "redirect/" + std::to_string(n - 1));
    }
    for (const FeedFile& feed : kFeeds) {
      if (req.path != feed.path) continue;
      // Comes before the file is read, so garbage is served even when the feed file is missing.
      if (faulty && f.garbageBytes) return Send(req, res, Garbage(f.garbageBytes), "text/xml");
      bool found = false;
      std::string xml = ReadAll(config.dir / feed.file, found);
      if (!found) {
        res.status = 404;
        return;
      }
      // Links in the feeds are filled in on each request, as the port may be known only after
      // binding.
      ReplaceAll(xml, "{base}", base);
      if (faulty && !f.dropElement.empty()) {
        // The name must be followed by a space, "/>" or ">", so dropping "Icon" leaves "IconUrl"
        // alone. The shortest match ends at the first closing tag, which keeps whatever lies
        // between two such elements.
        const std::regex element("\\s*<" + f.dropElement + "(\\s[^>]*)?(/>|>[\\s\\S]*?</" + f.dropElement + ">)");
        xml = std::regex_replace(xml, element, "");
      }
      return Send(req, res, std::move(xml), "text/xml; charset=utf-8");
    }
    if (!SafePath(req.path)) {
      res.status = 404;
      return;
    }
    const std::string type = ContentType(req.path);
    // Judged by the name alone, so the picture faults also answer for files that do not exist.
    // They send PNG bytes even for a .jpg path, and the huge picture wins when both are set.
    const bool picture = type.rfind("image/", 0) == 0;
    if (faulty && picture && f.hugePng) return Send(req, res, HugePng(), "image/png");
    if (faulty && picture && f.badPng) return Send(req, res, BadPng(), "image/png");
    bool found = false;
    std::string bytes = ReadAll(config.dir / req.path.substr(1), found);
    if (!found) {
      res.status = 404;
      return;
    }
    Send(req, res, std::move(bytes), type);
  }

  // Written by Start before the listening thread exists and only read afterwards, so it needs no
  // lock.
  std::string base;
};

Server::Server(Config config) : impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(config);
  // Hanging answers each hold a thread; keep enough for the rest to be served meanwhile.
  impl_->http.new_task_queue = [] { return new httplib::ThreadPool(32); };
  impl_->http.set_keep_alive_max_count(20);
  impl_->http.set_keep_alive_timeout(1);  // stopping waits for idle connections this long
  // Recording happens before routing, so even a request that is about to hang shows up in
  // Requests(). Returning Unhandled lets the normal handlers go on.
  impl_->http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    {
      std::lock_guard lock(impl_->mutex);
      impl_->requests.push_back(req.target);
    }
    // Both Hang and WaitForRequest wait on this variable; waking just one could pick a thread
    // whose condition has not changed.
    impl_->changed.notify_all();
    impl_->Print(req.target);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  impl_->http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { impl_->Answer(req, res); });
  // The game in a browser page fetches from another origin: every answer may be read by any page
  // (the feeds are public and no request carries credentials), and a preflight is answered.
  impl_->http.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  // Preflights do not pass through Answer, so no fault touches them, though they are recorded like
  // other requests. Browsers may reuse the reply for 86400 seconds, one day.
  impl_->http.Options(".*", [](const httplib::Request&, httplib::Response& res) {
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET");
    res.set_header("Access-Control-Allow-Headers", "*");
    res.set_header("Access-Control-Max-Age", "86400");
  });
}

// The thread must be joined before Impl goes, since destroying a joinable std::thread terminates
// the program.
Server::~Server() { Stop(); }

bool Server::Start() {
  if (impl_->thread.joinable()) return true;
  if (impl_->config.port == 0)
    port_ = impl_->http.bind_to_any_port("127.0.0.1");
  else
    port_ = impl_->http.bind_to_port("127.0.0.1", impl_->config.port) ? impl_->config.port : -1;
  // Both ways of binding report failure as -1.
  if (port_ <= 0) return false;
  impl_->base = BaseUrl();
  impl_->Print(impl_->base);
  impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
  // A stop before the loop runs would be lost and leave the loop running for good.
  while (!impl_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// The order matters: hanging answers are released before the join, which would otherwise wait for
// them for good. Setting the flag under the mutex keeps a thread that is just about to wait from
// missing it. A second call finds nothing left to join.
void Server::Stop() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->http.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string Server::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<std::string> Server::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

bool Server::WaitForRequest(const std::string& prefix, double seconds) const {
  std::unique_lock lock(impl_->mutex);
  // The whole list is searched each time, so a request that came before the call counts and
  // returns true at once. Running out of time gives false.
  return impl_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    for (const auto& r : impl_->requests)
      if (r.rfind(prefix, 0) == 0) return true;
    return false;
  });
}

int RunCommandLine(const std::vector<std::string>& args) {
  Config c;
  c.dir = std::filesystem::path(TM_PROMO_DEFAULT_DIR);
  auto usage = [] {
    std::cerr << "usage: promo-server [--port N] [--dir FOLDER] [--hang] [--reset] [--garbage BYTES]\n"
                 "                    [--error-500] [--drop ELEMENT] [--bad-png] [--huge-png] [--only PATHPART]\n";
    return 2;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i past the value it takes, so the loop goes on with the next switch. When no value is
    // left it returns false, and the chain of tests falls through to the usage message.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    // std::stoi and std::stoul throw on text that is no number or is out of range; both end in the
    // usage message and exit code 2.
    try {
      if (a == "--port" && value(v)) {
        c.port = std::stoi(v);
        if (c.port < 0 || c.port > 65535) return usage();
      } else if (a == "--dir" && value(v)) {
        c.dir = v;
      } else if (a == "--hang") {
        c.faults.hang = true;
      } else if (a == "--reset") {
        c.faults.reset = true;
      } else if (a == "--garbage" && value(v)) {
        c.faults.garbageBytes = std::stoul(v);
      } else if (a == "--error-500") {
        c.faults.error500 = true;
      } else if (a == "--drop" && value(v)) {
        // The name becomes part of a regular expression in Answer, so characters such as '(' or
        // '*' are turned away here.
        if (v.empty() || !std::regex_match(v, std::regex("[A-Za-z_][A-Za-z0-9_.-]*"))) return usage();
        c.faults.dropElement = v;
      } else if (a == "--bad-png") {
        c.faults.badPng = true;
      } else if (a == "--huge-png") {
        c.faults.hugePng = true;
      } else if (a == "--only" && value(v)) {
        c.faults.only = v;
      } else {
        return usage();
      }
    } catch (const std::exception&) {
      return usage();
    }
  }
  if (!std::filesystem::is_directory(c.dir)) {
    std::cerr << "promo-server: no folder " << c.dir << "\n";
    return 1;
  }
  Server server(c);
  if (!server.Start()) {
    std::cerr << "promo-server: cannot listen on 127.0.0.1:" << c.port << "\n";
    return 1;
  }
  // Runs until killed.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace promo_server
