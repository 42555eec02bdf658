/*
 * Exercises typed channels against a messenger held in the test, comparing the exact bytes that
 * cross it. A test installs a handler through the channel, then Deliver hands raw bytes to that
 * handler and gathers the reply bytes; for the other direction, sent() shows what the channel
 * passed on. Codecs that refuse to decode or throw while encoding drive the error paths, with
 * stderr captured before Deliver because the handler runs inside that call. The last test leaves
 * channels aside and checks which codec instance a serializer yields.
 */
#include "embedding/wrapper/basic_message_channel.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "embedding/wrapper/standard_message_codec.h"
#include "embedding/wrapper/testing/codec_test_util.h"
#include "embedding/wrapper/testing/test_binary_messenger.h"
#include "gtest/gtest.h"

namespace flutter {
namespace {

using ::quillet::testing::FromHex;
using ::quillet::testing::TestBinaryMessenger;
using ::quillet::testing::ToHex;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The expected stderr text for undecodable messages spells this name out, so the two change
// together.
constexpr char kChannel[] = "test.channel";

// Handlers installed by a test capture its locals by reference and stay in messenger_ after the
// test body ends, so nothing may be delivered from teardown.
class BasicMessageChannelTest : public ::testing::Test {
 protected:
  const StandardMessageCodec& codec_ = StandardMessageCodec::GetInstance();
  TestBinaryMessenger messenger_;
  // Declared last because the initializer uses codec_, a reference that must already be bound.
  BasicMessageChannel<EncodableValue> channel_{&messenger_, kChannel, &codec_};
};

// The handler sees the decoded value; its reply goes back encoded.
TEST_F(BasicMessageChannelTest, DecodesMessageAndEncodesReply) {
  std::vector<EncodableValue> received;
  channel_.SetMessageHandler([&](const EncodableValue& message,
                                 const MessageReply<EncodableValue>& reply) {
    received.push_back(message);
    reply(EncodableList{"ok"});
  });
  // A list (0c) of one element (01): a string (07) of length 1 (01) holding 61, the letter a. The
  // reply has the same shape, with length 2 for "ok".
  auto replies = messenger_.Deliver(kChannel, FromHex("0c 01 07 01 61"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(ToHex(replies[0]), "0c 01 07 02 6f 6b");

  // A message of zero bytes reaches the handler as null.
  messenger_.Deliver(kChannel, {});
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], EncodableValue(EncodableList{"a"}));
  EXPECT_TRUE(received[1].IsNull());
}

TEST_F(BasicMessageChannelTest, SecondReplyIsRefused) {
  channel_.SetMessageHandler(
      [](const EncodableValue&, const MessageReply<EncodableValue>& reply) {
        // This first call sets the flag shared by all copies of the reply function, so the second
        // encodes its value but sends nothing.
        reply(EncodableValue(1));
        reply(EncodableValue(2));
      });
  CaptureStderr();
  auto replies = messenger_.Deliver(kChannel, FromHex("00"));
  EXPECT_EQ(GetCapturedStderr(),
            "Error: Response can be set only once. Ignoring duplicate "
            "response.\n");
  ASSERT_EQ(replies.size(), 1u);
  // Tag 03 and then the 32-bit value 1, lowest byte first; a 2 here would mean the later answer
  // had won.
  EXPECT_EQ(ToHex(replies[0]), "03 01 00 00 00");
}

// A handler may keep the reply function and answer after it returned; each
// message has a reply function of its own.
TEST_F(BasicMessageChannelTest, ReplyCanComeLater) {
  std::vector<MessageReply<EncodableValue>> pending;
  channel_.SetMessageHandler(
      [&](const EncodableValue&, const MessageReply<EncodableValue>& reply) {
        pending.push_back(reply);
      });
  std::vector<std::string> replies;
  auto collect = [&](const uint8_t* bytes, size_t size) {
    replies.push_back(ToHex(std::vector<uint8_t>(bytes, bytes + size)));
  };
  // The handler only stores its reply function, so Deliver returns with collect not yet called.
  // collect and replies must stay alive until the answers below.
  ASSERT_TRUE(messenger_.Deliver(kChannel, FromHex("00"), collect));
  ASSERT_TRUE(messenger_.Deliver(kChannel, FromHex("00"), collect));
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_TRUE(replies.empty());
  // The second message is answered first, so its 01 (true) comes before the 02 (false) of the
  // first. Replies are tied to their message, not to arrival order.
  pending[1](EncodableValue(true));
  // A copy shares the replied flag with its original, so calling pending[0] after this copy would
  // be refused as a duplicate.
  MessageReply<EncodableValue> copy = pending[0];
  copy(EncodableValue(false));
  EXPECT_EQ(replies, (std::vector<std::string>{"01", "02"}));
}

TEST_F(BasicMessageChannelTest, HandlerIsReplacedAndRemoved) {
  int first = 0, second = 0;
  channel_.SetMessageHandler(
      [&](const EncodableValue&, const MessageReply<EncodableValue>&) {
        ++first;
      });
  // Both channel objects write to the one handler slot the messenger has for this name, so the
  // later installation wins whichever object made it.
  BasicMessageChannel<EncodableValue> same_name(&messenger_, kChannel, &codec_);
  same_name.SetMessageHandler(
      [&](const EncodableValue&, const MessageReply<EncodableValue>&) {
        ++second;
      });
  messenger_.Deliver(kChannel, FromHex("00"));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  // Removes the handler that same_name installed, since removal goes by channel name as well.
  channel_.SetMessageHandler(nullptr);
  EXPECT_FALSE(messenger_.HasHandler(kChannel));
}

TEST_F(BasicMessageChannelTest, SendEncodesTheMessage) {
  channel_.Send(EncodableValue("a"));
  ASSERT_EQ(messenger_.sent().size(), 1u);
  EXPECT_EQ(messenger_.sent()[0].channel, kChannel);
  // A bare string without a list around it: tag 07, length 1, then the letter.
  EXPECT_EQ(ToHex(messenger_.sent()[0].message), "07 01 61");
}

// A codec that cannot decode anything.
class RefusingCodec : public MessageCodec<EncodableValue> {
 protected:
  std::unique_ptr<EncodableValue> DecodeMessageInternal(const uint8_t*,
                                                        size_t) const override {
    // Null is what the channel takes as undecodable; a null message would instead be a non-null
    // pointer to a null value.
    return nullptr;
  }
  std::unique_ptr<std::vector<uint8_t>> EncodeMessageInternal(
      const EncodableValue&) const override {
    // Empty rather than null, because the channel dereferences the encoded result.
    return std::make_unique<std::vector<uint8_t>>();
  }
};

TEST(BasicMessageChannel, UndecodableMessageGetsNoReplyAndNoHandler) {
  TestBinaryMessenger messenger;
  RefusingCodec codec;
  BasicMessageChannel<EncodableValue> channel(&messenger, kChannel, &codec);
  bool handled = false;
  channel.SetMessageHandler(
      [&](const EncodableValue&, const MessageReply<EncodableValue>&) {
        handled = true;
      });
  CaptureStderr();
  auto replies = messenger.Deliver(kChannel, FromHex("00"));
  EXPECT_EQ(GetCapturedStderr(),
            "Unable to decode message on channel test.channel\n");
  EXPECT_FALSE(handled);
  // The refusal still calls the reply function, with a null pointer and size 0, so one entry is
  // recorded and it is empty. Without that call the sender would wait forever.
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(replies[0].empty());
}

// The standard codec, except that encoding the string "huge" runs out of
// memory.
class OutOfMemoryCodec : public MessageCodec<EncodableValue> {
 protected:
  std::unique_ptr<EncodableValue> DecodeMessageInternal(
      const uint8_t* message, size_t size) const override {
    return StandardMessageCodec::GetInstance().DecodeMessage(message, size);
  }
  std::unique_ptr<std::vector<uint8_t>> EncodeMessageInternal(
      const EncodableValue& value) const override {
    // Thrown out of the handler's reply call, before the channel marks the message as answered.
    if (value == EncodableValue("huge")) throw std::bad_alloc();
    return StandardMessageCodec::GetInstance().EncodeMessage(value);
  }
};

// An answer that could not be encoded was never given: the handler's error
// answer (as the channel handlers' guard sends one) is the reply.
TEST(BasicMessageChannel, AnAnswerThatFailsToEncodeLeavesTheReplyOpen) {
  TestBinaryMessenger messenger;
  OutOfMemoryCodec codec;
  BasicMessageChannel<EncodableValue> channel(&messenger, kChannel, &codec);
  channel.SetMessageHandler(
      [](const EncodableValue&, const MessageReply<EncodableValue>& reply) {
        try {
          reply(EncodableValue("huge"));
        } catch (const std::bad_alloc&) {
          reply(EncodableValue("out of memory"));
        }
      });
  CaptureStderr();
  auto replies = messenger.Deliver(kChannel, FromHex("00"));
  // A duplicate line here would mean the failed attempt had used up the single reply and the error
  // answer was dropped.
  EXPECT_EQ(GetCapturedStderr(), "");
  ASSERT_EQ(replies.size(), 1u);
  std::unique_ptr<EncodableValue> answer = codec.DecodeMessage(replies[0]);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(*answer, EncodableValue("out of memory"));
}

// Adds no behavior; the test needs only a second serializer object with its own address.
class OtherSerializer : public StandardCodecSerializer {};

TEST(StandardMessageCodec, OneCodecPerSerializer) {
  static OtherSerializer other;  // codecs keep their serializer
  const StandardMessageCodec& plain = StandardMessageCodec::GetInstance();
  EXPECT_EQ(&plain, &StandardMessageCodec::GetInstance(
                        &StandardCodecSerializer::GetInstance()));
  // Repeated requests must give the same instance, as channels keep the bare codec pointer.
  EXPECT_EQ(&StandardMessageCodec::GetInstance(&other),
            &StandardMessageCodec::GetInstance(&other));
  EXPECT_NE(&StandardMessageCodec::GetInstance(&other), &plain);
}

}  // namespace
}  // namespace flutter
