#include "desktop/ratings/identity.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace desktop {
namespace {

TrackIdentity song(const char* address) {
  return {.address = address, .artist = "A", .album = "B", .title = "C", .length = 215};
}

TEST(RatingsIdentity, OneFileHasOneAddressHoweverItIsWrittenAndKeepsNoSecret) {
  const auto address = lastingAddress(song("file:///music/a%20b/%C3%A9%25.flac"));
  ASSERT_TRUE(address);
  for (const char* same :
       {"/music/a b/é%.flac", "file:///music/a b/é%25.flac", "file:/music/a%20b/%C3%A9%25.flac",
        "file:///music/a b/é%.flac", "FILE://localhost/music/a%20b/%c3%a9%25.flac"}) {
    EXPECT_EQ(lastingAddress(song(same)), address) << same;
  }
  EXPECT_NE(lastingAddress(song("/Music/a b/é%.flac")), address) << "file names have a case";
  const char* const different[] = {"file:///m/a",      "file:///m/a?1",      "file:///m/a?2",
                                   "file:///m/a#1",    "file:///m/a#2",      "file:///m/e\xCC\x81",
                                   "file:///m/%C3%A9", "file://other/m/a%23"};
  std::set<std::optional<std::string>> keys;
  for (const char* each : different) keys.insert(trackKey(song(each)));
  EXPECT_EQ(keys.size(), std::size(different)) << "two files became one";
  EXPECT_EQ(lastingAddress(song("file:///m/a?1")), lastingAddress(song("file:///m/a%3F1")));
  EXPECT_FALSE(lastingAddress(song("file:///m/a%00b")));
  EXPECT_EQ(lastingAddress(song("HTTPS://me:secret@Host.example/A.mp3#t=3")),
            "https://host.example/A.mp3");
}

TEST(RatingsIdentity, AddressesThatLastIdentifyATrackAndThoseForAWhileGiveWayToNames) {
  for (const char* address :
       {"/run/media/me/disk/a.mp3", "/run/user/1000/gvfs/smb-share:server=nas,share=m/a.mp3",
        "https://www.youtube.com/watch?v=abc&list=x&t=30", "spotify:track:4uLU6h",
        "http://127.0.0.1:4533/a.mp3", "https://host/token/a.mp3"}) {
    EXPECT_EQ(trackKey(song(address)), trackKey({.address = address, .length = 215})) << address;
  }
  for (const char* address :
       {"blob:https://host/1-2", "data:audio/mpeg;base64,AAAA", "cdda://track1", "fd://4",
        "/tmp/a.mp3", "file:///var/tmp/a.mp3", "/proc/self/fd/3", "/run/user/1000/doc/1a/a.mp3",
        "song.mp3", ":", "file:", "https://host/a.mp3?TOKEN=1", "https://host/a;jsessionid=1",
        "https://s3/a.mp3?X-Amz-Date=1", "https://host/hdnea=exp=1~hmac=2/a.m3u8",
        "http://nas/rest/stream?u=me&t=1&s=2&id=9", "http://localhost:43210/a.mp3",
        "http://[::1]:43210/a.mp3"}) {
    EXPECT_EQ(trackKey(song(address)), trackKey(song(""))) << address;
  }
  // A live stream, which has no length, is known by what it plays, else by its station.
  const auto live = [](const char* artist, const char* title) {
    return trackKey({.address = "http://radio/live", .artist = artist, .title = title});
  };
  EXPECT_NE(live("A", "C"), live("A", "D"));
  EXPECT_EQ(live("", ""), trackKey({.address = "http://radio/live"}));
}

TEST(RatingsIdentity, NamesAreComparedWithoutCaseAndComposition) {
  const TrackIdentity one{
      .artist = "Bj\xC3\xB6rk", .album = "STRASSE", .title = "\xC3\x89", .length = 7.4};
  const TrackIdentity same{
      .artist = "bjo\xCC\x88RK", .album = "Straße", .title = "e\xCC\x81", .length = 6.5};
  EXPECT_EQ(trackKey(one), trackKey(same));
  for (auto change : {+[](TrackIdentity& track) { track.artist = "Bjork"; },
                      +[](TrackIdentity& track) { track.album = ""; },
                      +[](TrackIdentity& track) { track.title += "!"; },
                      +[](TrackIdentity& track) { track.length = 7.5; }}) {
    TrackIdentity other = one;
    change(other);
    EXPECT_NE(trackKey(one), trackKey(other));
  }
  EXPECT_NE(trackKey({.artist = "a\nb", .title = "c"}), trackKey({.artist = "a", .title = "b\nc"}));
  EXPECT_TRUE(trackKey({.title = "\xFF"})) << "malformed text";
  EXPECT_FALSE(trackKey({.artist = "A", .album = "B"})) << "many tracks share these";
}

TEST(RatingsIdentity, AnAlbumBelongsToItsAlbumArtistElseToTheArtist) {
  const TrackIdentity track{.artist = "Guest", .album = "B", .albumArtist = "Host"};
  EXPECT_EQ(albumKey(track), albumKey({.artist = "HOST", .album = "b", .title = "any"}));
  EXPECT_NE(albumKey(track), albumKey({.artist = "Guest", .album = "B"}));
  EXPECT_FALSE(albumKey({.artist = "A", .title = "C"}));
}

}  // namespace
}  // namespace desktop
