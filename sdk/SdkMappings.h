// Tables between the SDK's codes and the engine's: error codes, colour formats, background modes.
#pragma once

namespace quon {

// Engine error code to the seven-digit SDK code; codes outside the table pass unchanged.
int toSdkErrorCode(int engineCode);
// SDK colour format (1-6) to the engine's ColorFormat; anything else is RGBA.
int toEngineColorFormat(int sdkFormat);
// SDK background mode to BackgroundClipType.
int toBackgroundClipType(int mode);

constexpr int kSdkErrorFileRead = 5000008;
constexpr int kSdkErrorModelSetting = 5000100;
constexpr int kSdkErrorCreateFilter = 5000109;

}  // namespace quon
