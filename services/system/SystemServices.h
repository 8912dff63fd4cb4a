#pragma once

#include <string>
#include <string_view>

namespace services {

enum class Platform { Linux, Windows, MacOS, IOS, TvOS, Android, Other };

// The platform the game was built for.
Platform RunningPlatform();

// What the game asks of the system it runs on.
class SystemServices {
 public:
  virtual ~SystemServices() = default;
  // Hands the URL (a web page, a "mailto:" link, a store page) to the
  // system's handler, without waiting for it. False, with an error line,
  // when it cannot be handed over.
  virtual bool OpenUrl(std::string_view url) = 0;
  // The application's identifier, as the store knows it.
  virtual std::string ApplicationIdentifier() const = 0;
  virtual Platform CurrentPlatform() const = 0;
  // Where feedback mail goes.
  virtual std::string SupportMailAddress() const = 0;
  // The store's details-page address up to the application identifier.
  virtual std::string StorePagePrefix() const = 0;
  // The game's news on the web.
  virtual std::string NewsPage() const = 0;
};

}  // namespace services
