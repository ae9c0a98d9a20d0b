#pragma once

// The faces of the bindings between widgets and parameters: the viewer configuration
// that maps a parameter's value to a normalised position of a control's travel (0 to 1)
// and back, the read side that follows a parameter, the edit side that begins and
// ends user gestures and moves the value, and the text sides. GUI thread only.

#include "core/Enable.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::Math
{
class IFunction;
}

namespace Orvel::DataModel::Controls
{

// Recomputes what the object shows from what it follows.
class IUpdate
{
public:
    virtual void Update() = 0;
    virtual ~IUpdate() = default;
};

class IParamViewerConfig
{
public:
    // The description of the bound parameter; null when none.
    virtual const Objects::IConstParamInfo* GetParamInfo() const = 0;
    // Shared functions (not owned): the response curve and its inverse.
    virtual void SetResponseFunctions(const Math::IFunction* function, const Math::IFunction* inverse) = 0;
    // A mapping pair by type number (6 linear).
    virtual void SetResponseCurve(int type) = 0;
    virtual void SetLogScale(bool logScale) = 0;
    // Normalise through the parameter's own position mapper (on by default).
    virtual void SetUseParameterCurve(bool use) = 0;
    // At least 1 (1 shows the whole range); smaller values are stored as 1.
    virtual void SetZoom(double zoom) = 0;
    virtual double GetZoom() const = 0;
    // 0 to 1: the visible window begins at (zoom - 1) x offset view widths.
    virtual void SetOffset(double offset) = 0;
    virtual double GetOffset() const = 0;
    // Multiplies the positions when zoomed.
    virtual void SetPositionsZoomEnabled(bool enabled) = 0;
    virtual bool IsPositionsZoomEnabled() const = 0;
    virtual void SetPositionsZoomBaseFactor(int factor) = 0;
    // -1 no limit.
    virtual void SetMaxPositionsZoom(int maximum) = 0;
    // Limited by the parameter's own count; 0 is stored as 1, negatives as -1
    // (continuous). Fires the changed event when the count changed.
    virtual void SetPositionsCount(int count) = 0;
    virtual int GetUnzoomedPositionsCount() = 0;
    // Used when the parameter gives no count; a count not fixed takes it at once.
    virtual void SetDefaultPositionsCount(int count) = 0;
    // The count when it is 0 or less, else (count - 1) x positions zoom factor + 1.
    virtual int GetZoomedPositionsCount() = 0;
    // The count when below 1 (-1 continuous), else the positions that the visible
    // window spans: factor x (count - 1) / zoom + 1.
    virtual double GetPositionsCount() = 0;
    // Takes the parameter's count again (the default count when it has none).
    virtual void UpdatePositionsCount() = 0;
    // The position of the description's default; 0 without a description.
    virtual double GetDefaultPosition(bool clamp) = 0;
    // The positions of the minimum and maximum ends (exchanged when reversed).
    virtual double GetMinEndPosition(bool clamp) = 0;
    virtual double GetMaxEndPosition(bool clamp) = 0;
    // A fixed count is not taken from the parameter any more.
    virtual void SetFixedPositionsCount(bool fixed) = 0;
    // A value beyond every position (+inf, -inf, 0 on a log scale) gives an infinite
    // position in its direction, one without any (NaN) a NaN; clamped, +inf gives 1
    // and the others 0.
    virtual double ValueToPosition(double value, bool clamp) = 0;
    // 0 without a description; steps, reverse and the value type are applied.
    virtual double PositionToValue(double position) = 0;
    // Every change that needs the viewers to redraw.
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    virtual Core::IEventProvider& GetZoomChangedEvent() const = 0;
    virtual Core::IEventProvider& GetOffsetChangedEvent() const = 0;
    // Never fired by the configuration itself (the fine-edit dialog listens to it).
    virtual Core::IEventProvider& GetSecondaryChangedEvent() const = 0;
    virtual ~IParamViewerConfig() = default;
};

class IParamViewer : public virtual Core::IConstCapture,
                     public virtual IReverse,
                     public virtual IParamViewerConfig
{
public:
    virtual Objects::IConstCaptureParam* GetParam() const = 0;
    // ValueToPosition of the value with clamping, as last computed.
    virtual double GetPosition() const = 0;
    // Follows the bound parameter's own gesture.
    virtual const Core::IConstCapture& GetParamCaptureState() const = 0;
    // The value lies outside the description's range (false when unbound).
    virtual bool IsValueOutOfRange() const = 0;
    // The unclamped position lies in [0, 1]; false when unbound.
    virtual bool IsValueInView() = 0;
    virtual Core::IEventProvider& GetPositionChangedEvent() const = 0;
};

class IParamControl : public virtual Core::ICapture,
                      public virtual Core::IConstCapture,
                      public virtual Core::IConstEnable,
                      public virtual Core::IEnable,
                      public virtual IParamViewer,
                      public virtual IParamViewerConfig,
                      public virtual IReverse
{
public:
    // Clamped to [0, 1], then set as the value of that position.
    virtual void SetPosition(double position) = 0;
    // The "default_value" metadata item's value when there is one, else the
    // description's default. Begins no gesture.
    virtual void ResetToDefault() = 0;
    virtual Core::ICapture& GetParamCapture() = 0;
    // One coarse step becomes fine-ratio fine steps; refused (stays off) when the
    // parameter's own count limits the positions.
    virtual void SetFineMode(bool on) = 0;
    virtual bool IsFineMode() const = 0;
    // Below 1 is taken as 1.
    virtual void SetFineRatio(int ratio) = 0;
    virtual int GetFineRatio() const = 0;
    virtual Objects::ICaptureParam* GetControlledParam() const = 0;
    virtual double GetLargeStepFactor() const = 0;
};

class IParamTextViewer : public virtual Core::TIConstValue<const char*>, public virtual Core::IDisconnect
{
public:
    virtual Objects::IConstCaptureParam* GetParam() const = 0;
};

class IParamTextControl : public virtual Core::ICapture,
                          public virtual Core::IConstCapture,
                          public virtual Core::IDisconnect,
                          public virtual Core::TIConstValue<const char*>,
                          public virtual Core::TIValue<const char*>,
                          public virtual IParamTextViewer,
                          public virtual TICaptureValue<const char*>,
                          public virtual TIConstCaptureValue<const char*>
{
public:
    virtual Objects::ICaptureParam* GetControlledParam() const = 0;
};

} // namespace Orvel::DataModel::Controls
