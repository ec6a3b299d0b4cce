#pragma once

/** The maker's pages that the editor links to. They open in the user's
    browser, only when the user clicks them. */
namespace CorvexWebPages
{
    inline constexpr const char* makerAddress = "www.harborline.example";
    inline constexpr const char* home = "https://www.harborline.example/";
    inline constexpr const char* discord = "https://www.harborline.example/discord/";
    inline constexpr const char* instagram = "https://www.harborline.example/instagram/";
    inline constexpr const char* bluesky = "https://www.harborline.example/bluesky/";
    inline constexpr const char* facebook = "https://www.harborline.example/facebook/";
    inline constexpr const char* youtube = "https://www.harborline.example/youtube/";
    inline constexpr const char* product = "https://www.harborline.example/corvex/";
}
