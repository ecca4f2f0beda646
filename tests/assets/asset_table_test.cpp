// The embedded page files as the build produced them, and the policy element
// every served document gets.
#include <regex>

#include <gtest/gtest.h>

#include "assets/assets.h"
#include "assets/mime.h"

namespace orvane {
namespace {

TEST(AssetTable, HoldsExactlyTheTwelvePageFiles) {
  // Each hashed path is reduced to its kind and extension so the check does not depend on the
  // eight-character hash; for example, /assets/index-AbCd1234.js counts as index.js.
  const std::regex hashed(
      R"(/assets/(dom|state|index|island|settings|setup)-[A-Za-z0-9_-]{8}\.(js|css))");
  std::vector<std::string> kinds;
  for (const Asset& asset : all_assets()) {
    const std::string path(asset.path);
    if (path == "/index.html" || path == "/settings.html" || path == "/setup.html") {
      kinds.push_back(path);
      continue;
    }
    std::smatch match;
    ASSERT_TRUE(std::regex_match(path, match, hashed)) << path;
    kinds.push_back(match[1].str() + "." + match[2].str());
  }
  // Sorting makes the comparison independent of table order, while a duplicate or missing kind
  // still changes the list and fails.
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"/index.html", "/settings.html", "/setup.html", "dom.js",
                                      "index.js", "island.css", "island.js", "settings.css",
                                      "settings.js", "setup.css", "setup.js", "state.js"}));
}

TEST(AssetTable, LookupIsByExactPath) {
  for (const Asset& asset : all_assets()) {
    EXPECT_EQ(find_asset(asset.path), &asset) << asset.path;
    // An upper-cased copy of every path must miss, because lookup is case-sensitive.
    const std::string upper = [&] {
      std::string text(asset.path);
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return text;
    }();
    EXPECT_EQ(find_asset(upper), nullptr) << upper;
    EXPECT_EQ(find_asset(std::string(asset.path) + " "), nullptr);
    // substr(1) drops the leading slash, so a path matches only with the slash included.
    EXPECT_EQ(find_asset(asset.path.substr(1)), nullptr);
  }
  // None of these is a table path: the empty string, a bare slash, a near-miss extension, a
  // directory prefix, and a dot-dot path that would resolve to /index.html.
  for (const char* missing :
       {"", "/", "/index.htm", "/assets/", "/../index.html", "/favicon.ico"}) {
    EXPECT_EQ(find_asset(missing), nullptr) << missing;
  }
}

TEST(AssetTable, DecompressesToTheBuiltFiles) {
  const Asset* index = find_asset("/index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->mime_type, "text/html;charset=utf-8");
  const auto html = decompress_asset(*index);
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("<div id=\"root\"></div>"), std::string::npos);
  EXPECT_NE(html->find("<title>Orvane</title>"), std::string::npos);
  // The stored brotli bytes are fewer than the decompressed page, so the table holds compressed
  // data.
  EXPECT_LT(index->brotli.size(), html->size());
  for (const Asset& asset : all_assets()) {
    const auto plain = decompress_asset(asset);
    ASSERT_TRUE(plain) << asset.path;
    // plain_size records the decompressed length, and each entry's stream must expand to exactly
    // that.
    EXPECT_EQ(plain->size(), asset.plain_size);
    // Every file the page refers to is in the table.
    if (asset.path.ends_with(".html")) {
      // Captures the path of every src or href in the page that points under /assets.
      const std::regex reference(R"((?:src|href)="(/assets/[^"]+)\")");
      for (auto it = std::sregex_iterator(plain->begin(), plain->end(), reference);
           it != std::sregex_iterator(); ++it) {
        EXPECT_NE(find_asset((*it)[1].str()), nullptr) << (*it)[1].str();
      }
    }
  }
}

TEST(AssetTable, CorruptStreamIsAnError) {
  const unsigned char junk[] = {1, 2, 3, 4, 5};
  // The plain_size of 100 is never reached: five arbitrary bytes are not a valid brotli stream, so
  // decompression reports failure instead of returning text.
  const Asset broken{"/broken.js", "text/javascript", junk, 100};
  EXPECT_FALSE(decompress_asset(broken));
}

TEST(MimeTypes, ByExtension) {
  EXPECT_EQ(mime_type_for("/a/b.js"), "text/javascript;charset=utf-8");
  EXPECT_EQ(mime_type_for("/a.css"), "text/css;charset=utf-8");
  EXPECT_EQ(mime_type_for("/a.svg"), "image/svg+xml");
  EXPECT_EQ(mime_type_for("/a.bin"), "application/octet-stream");
}

TEST(SecurityPolicy, FirstElementOfTheHead) {
  const std::string meta =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; img-src data:\">";
  struct Case {
    std::string html;
    std::string served;
  };
  // The cases cover a lowercase head, an upper-case HEAD with attributes, a header tag before the
  // real head, and no head at all, where the meta element goes right after the doctype.
  const Case cases[] = {
      {"<!doctype html><html><head><meta charset=\"UTF-8\"><script "
       "src=\"/a.js\"></script></head></html>",
       "<!doctype html><html><head>" + meta +
           "<meta charset=\"UTF-8\"><script src=\"/a.js\"></script></head></html>"},
      {"<HTML><HEAD lang=\"en\"><title>x</title></HEAD>",
       "<HTML><HEAD lang=\"en\">" + meta + "<title>x</title></HEAD>"},
      {"<html><header></header><head></head>", "<html><header></header><head>" + meta + "</head>"},
      {"<!DOCTYPE html><p>no head</p>", "<!DOCTYPE html>" + meta + "<p>no head</p>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(with_security_policy(c.html, "default-src 'self'; img-src data:"), c.served);
  // The policy's quotes cannot end the attribute.
  EXPECT_NE(with_security_policy("<head>", "a\"b&c").find("content=\"a&quot;b&amp;c\""),
            std::string::npos);
}

}  // namespace
}  // namespace orvane
