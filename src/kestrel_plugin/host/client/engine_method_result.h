#pragma once

#include "host/client/binary_messenger.h"
#include "host/client/method_result.h"
#include "host/client/standard_method_codec.h"

namespace desktop_host {

// Sends its answer to the engine, encoded by the channel's codec. One destroyed without an answer
// sends the empty one, so that every call gets exactly one answer.
class EngineMethodResult : public MethodResult {
public:
    EngineMethodResult(BinaryReply reply, const StandardMethodCodec* codec)
        : reply_(std::move(reply)), codec_(codec) {}
    ~EngineMethodResult() override;

protected:
    void successInternal(const EncodableValue& result) override;
    void errorInternal(const std::string& code, const std::string& message,
                       const EncodableValue* details) override;
    void notImplementedInternal() override;

private:
    BinaryReply reply_;
    const StandardMethodCodec* codec_;
};

} // namespace desktop_host
