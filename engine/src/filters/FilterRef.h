// Handles through which callers outside the render thread reach a filter. Handles hold weak
// references: once the filter is gone, setters do nothing and getters answer fixed values.
#pragma once

#include <functional>
#include <memory>

namespace lumo {

class LumoContext;
namespace filter {
class Filter;
}

class IFilterRef {
public:
    virtual void setEnable(bool enable) = 0;
    virtual bool isEnable() = 0;
    virtual void setIntensity(int intensity) = 0;
    virtual int getIntensity() = 0;
    virtual ~IFilterRef() = default;

    int id = 0;
    int type = 0;
};

// The generic handle: calls the filter directly on the caller's thread (its flags are atomic).
class FilterRef : public IFilterRef {
public:
    FilterRef(const std::shared_ptr<LumoContext>& context, const std::shared_ptr<filter::Filter>& filter);
    void setEnable(bool enable) override;
    bool isEnable() override;
    void setIntensity(int intensity) override;
    int getIntensity() override;

protected:
    std::weak_ptr<filter::Filter> mFilter;
    std::weak_ptr<LumoContext> mContext;
};

// The context's synchronous runOnThread, for handle templates that cannot see the context.
void runOnContextThread(const std::shared_ptr<LumoContext>& context, const std::function<void()>& task);

}  // namespace lumo
