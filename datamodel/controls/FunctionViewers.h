#pragma once

// Read-only views of curves (functions of one variable) and surfaces (functions of
// two) for plots: one viewer configuration per axis, bound to the axis descriptions of
// the object's description, and every change of the object or of a configuration
// re-fired as an event of the viewer. The object is not owned. GUI thread only.

#include "datamodel/controls/ParamViewerConfig.h"
#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/SurfaceInfo.h"

#include <cstddef>
#include <vector>

namespace Orvel::DataModel::Controls
{

class ICurveViewer : public virtual Core::IConstCapture
{
public:
    // Stored and signalled only; the widgets draw it.
    virtual void SetVertical(bool vertical) = 0;
    virtual bool IsVertical() const = 0;
    virtual const IParamViewerConfig& GetXConfig() const = 0;
    virtual IParamViewerConfig& GetXConfig() = 0;
    virtual const IParamViewerConfig& GetYConfig() const = 0;
    virtual IParamViewerConfig& GetYConfig() = 0;
    virtual Objects::IConstCaptureCurve* GetCurve() const = 0;
    // The y position of the curve at the x position; without a curve, the position of
    // the y axis' default (clamped).
    virtual double GetCurvePosition(double xPosition, bool clamp) = 0;
    // GetCurvePosition of count positions at once, each result the same (in place is
    // allowed): plots sample a million positions per draw.
    virtual void GetCurvePositions(const double* xPositions, double* out, std::size_t count, bool clamp) = 0;
    virtual void ResetPositionsCounts() = 0;
    // The curve or a configuration changed: redraw.
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    virtual Core::IEventProvider& GetConfigChangedEvent() const = 0;
    virtual Core::IEventProvider& GetZoomChangedEvent() const = 0;
};

class ISurfaceViewer : public virtual Core::IConstCapture
{
public:
    virtual const IParamViewerConfig& GetXConfig() const = 0;
    virtual IParamViewerConfig& GetXConfig() = 0;
    virtual const IParamViewerConfig& GetYConfig() const = 0;
    virtual IParamViewerConfig& GetYConfig() = 0;
    virtual const IParamViewerConfig& GetZConfig() const = 0;
    virtual IParamViewerConfig& GetZConfig() = 0;
    // The z position of the surface at the two positions; 0 without a surface.
    virtual double GetSurfacePosition(double xPosition, double yPosition, bool clamp) = 0;
    virtual void ResetPositionsCounts() = 0;
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    virtual Core::IEventProvider& GetConfigChangedEvent() const = 0;
    virtual Core::IEventProvider& GetZoomChangedEvent() const = 0;
    virtual Objects::IConstCaptureSurface* GetSurface() const = 0;
};

// The events and axis listeners that both viewers share.
class CFunctionViewerEvents
{
public:
    CFunctionViewerEvents() = default;
    CFunctionViewerEvents(const CFunctionViewerEvents&) = delete;
    CFunctionViewerEvents& operator=(const CFunctionViewerEvents&) = delete;
    // Removes and deletes the axis listeners.
    ~CFunctionViewerEvents();

    // Follows the configuration's changed event (configuration-changed, then changed)
    // and its zoom-changed event for the viewer's whole life.
    void FollowAxis(IParamViewerConfig& config);
    // Follows the object's value changes (changed event) and its capture and release
    // events until ForgetObject.
    void FollowObject(Core::IEventProvider& valueChangedEvent, Core::IEventProvider& captureEvent,
                      Core::IEventProvider& releaseEvent);
    void ForgetObject();
    void NotifyChanged() const { m_changed.Notify(); }
    void NotifyConfigChanged() const
    {
        m_configChanged.Notify();
        m_changed.Notify();
    }

    mutable Core::CEventProvider m_changed;
    mutable Core::CEventProvider m_capture;
    mutable Core::CEventProvider m_release;
    mutable Core::CEventProvider m_configChanged;
    mutable Core::CEventProvider m_zoomChanged;

private:
    struct SListener
    {
        Core::IEventProvider* event;
        Core::ICommand* command; // owned
    };
    static void Attach(std::vector<SListener>& list, Core::IEventProvider& event, Core::ICommand* command);
    static void RemoveAll(std::vector<SListener>& list);
    void OnConfigChanged() { NotifyConfigChanged(); }
    void OnZoomChanged() { m_zoomChanged.Notify(); }
    void OnCapture() { m_capture.Notify(); }
    void OnRelease() { m_release.Notify(); }
    void OnValueChanged() { m_changed.Notify(); }

    std::vector<SListener> m_axisListeners;
    std::vector<SListener> m_objectListeners;
};

class CCurveViewer : public virtual ICurveViewer,
                     public virtual IUpdate,
                     public virtual Core::TIConnect<Objects::IConstCaptureCurve>,
                     public virtual Core::IDisconnect
{
public:
    explicit CCurveViewer(Objects::IConstCaptureCurve* curve = nullptr);
    ~CCurveViewer() override;
    CCurveViewer(const CCurveViewer&) = delete;
    CCurveViewer& operator=(const CCurveViewer&) = delete;

    // Binding a curve fires the changed event (after the axis configurations' own
    // events); unbinding lets the axes go and fires only what their configurations do.
    void Bind(Objects::IConstCaptureCurve* curve);
    void Connect(Objects::IConstCaptureCurve& curve) override { Bind(&curve); }
    void Disconnect() override { Bind(nullptr); }
    // Fires the changed event.
    void Update() override { m_events.NotifyChanged(); }

    void SetVertical(bool vertical) override;
    bool IsVertical() const override { return m_vertical; }
    const IParamViewerConfig& GetXConfig() const override { return m_x; }
    IParamViewerConfig& GetXConfig() override { return m_x; }
    const IParamViewerConfig& GetYConfig() const override { return m_y; }
    IParamViewerConfig& GetYConfig() override { return m_y; }
    Objects::IConstCaptureCurve* GetCurve() const override { return m_curve; }
    double GetCurvePosition(double xPosition, bool clamp) override;
    void GetCurvePositions(const double* xPositions, double* out, std::size_t count, bool clamp) override;
    void ResetPositionsCounts() override;
    Core::IEventProvider& GetChangedEvent() const override { return m_events.m_changed; }
    Core::IEventProvider& GetConfigChangedEvent() const override { return m_events.m_configChanged; }
    Core::IEventProvider& GetZoomChangedEvent() const override { return m_events.m_zoomChanged; }

    // IConstCapture: the bound curve's gesture, re-fired.
    Core::IEventProvider& GetCaptureEvent() const override { return m_events.m_capture; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_events.m_release; }
    bool IsCaptured() const override { return m_curve != nullptr && m_curve->IsCaptured(); }

private:
    Objects::IConstCaptureCurve* m_curve = nullptr;
    CParamViewerConfig m_x;
    CParamViewerConfig m_y;
    CFunctionViewerEvents m_events;
    bool m_vertical = false;
};

class CSurfaceViewer : public virtual ISurfaceViewer,
                       public virtual IUpdate,
                       public virtual Core::TIConnect<Objects::IConstCaptureSurface>,
                       public virtual Core::IDisconnect
{
public:
    explicit CSurfaceViewer(Objects::IConstCaptureSurface* surface = nullptr);
    ~CSurfaceViewer() override;
    CSurfaceViewer(const CSurfaceViewer&) = delete;
    CSurfaceViewer& operator=(const CSurfaceViewer&) = delete;

    // Binding fires no changed event of its own: the axis configurations' events tell.
    virtual void Bind(Objects::IConstCaptureSurface* surface);
    void Connect(Objects::IConstCaptureSurface& surface) override { Bind(&surface); }
    void Disconnect() override { Bind(nullptr); }
    void Update() override { m_events.NotifyChanged(); }

    const IParamViewerConfig& GetXConfig() const override { return m_x; }
    IParamViewerConfig& GetXConfig() override { return m_x; }
    const IParamViewerConfig& GetYConfig() const override { return m_y; }
    IParamViewerConfig& GetYConfig() override { return m_y; }
    const IParamViewerConfig& GetZConfig() const override { return m_z; }
    IParamViewerConfig& GetZConfig() override { return m_z; }
    double GetSurfacePosition(double xPosition, double yPosition, bool clamp) override;
    void ResetPositionsCounts() override;
    Core::IEventProvider& GetChangedEvent() const override { return m_events.m_changed; }
    Core::IEventProvider& GetConfigChangedEvent() const override { return m_events.m_configChanged; }
    Core::IEventProvider& GetZoomChangedEvent() const override { return m_events.m_zoomChanged; }
    Objects::IConstCaptureSurface* GetSurface() const override { return m_surface; }

    Core::IEventProvider& GetCaptureEvent() const override { return m_events.m_capture; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_events.m_release; }
    bool IsCaptured() const override { return m_surface != nullptr && m_surface->IsCaptured(); }

private:
    Objects::IConstCaptureSurface* m_surface = nullptr;
    CParamViewerConfig m_x;
    CParamViewerConfig m_y;
    CParamViewerConfig m_z;
    CFunctionViewerEvents m_events;
};

} // namespace Orvel::DataModel::Controls
