#pragma once
// The hand-off of frames between the thread that builds them (a task of the
// task graph, or the run loop's thread without a task) and the run loop on
// the main thread that renders them.
//
// One object is committed for rendering (the render graph that is drawn).
// A frame packet is made by the committed object's type for one frame
// number and moves through three places of the context: under construction
// (BeginFramePacket) -> queued (a commit) -> displayed (TakeQueuedFramePacket,
// a render, a resynchronisation) -> disposed when replaced. A commit that
// the commit interval skips disposes the packet under construction unseen.
//
// Locks (bits of the context's state word): 16 guards the committed object,
// the three places and the frame numbers; 28 is taken with it for the
// queued-to-displayed move; 25 guards the park request (bit 24); 27 guards
// the runner pointer. A commit that must wait for the display side to take
// the queued packet releases bit 16 while it helps other tasks; a requested
// resynchronisation (bit 29) ends such waits.

#include <cstdint>

namespace pelk {

class CFrameworkContext;
class CTask;
class IRenderer;
struct ObjectRecord;
struct RenderGraphInstance;
struct RenderGraphNode;

// The name of the object whose instance hears of a resynchronisation.
inline constexpr std::uint32_t kFrameResyncObjectHash = 0xe1b6a687u;

class IFramePacket {
public:
    virtual ~IFramePacket() = default;
    // Releases the packet; it is not used afterwards.
    virtual void Dispose(CTask* pTask, CFrameworkContext* pContext) = 0;
    virtual std::uint8_t GetFrameNumber() = 0;
    // The packet goes on display; the reported instance, frame number and
    // packet may be adjusted.
    virtual void StartDisplay(void*& /*pInstance*/, std::uint8_t& /*nFrame*/, IFramePacket*& /*pPacket*/) {}
    // Finishes the packet before it is queued (when the render-request word
    // asks for it).
    virtual void Finish() {}
    // Whether a new commit of frame nFrame must wait until this queued
    // packet has been taken for display.
    virtual bool MustCommitWait(std::uint8_t /*nFrame*/, bool /*bObjectGiven*/) { return false; }
};

// Implemented by the type info of an object that makes frame packets.
class IFramePacketSource {
public:
    virtual ~IFramePacketSource() = default;
    virtual IFramePacket* CreateFramePacket(void* pInstance, CTask* pTask, CFrameworkContext* pContext,
                                            std::uint8_t nFrame) = 0;
};

// Implemented by the type info of the object named kFrameResyncObjectHash.
class IFrameResyncTarget {
public:
    virtual ~IFrameResyncTarget() = default;
    virtual void OnFramesResynchronised(void* pInstance, CFrameworkContext* pContext) = 0;
};

// Commits the packet under construction for display (every commit-interval-
// th call; the others dispose it) and advances the frame number. A new
// object X becomes the committed object, built, ordered and profiled when
// it is a render graph; null or the object already committed only advances
// the frame bookkeeping.
void CommitToNextRender(CFrameworkContext* pContext, CTask* pTask, ObjectRecord* pObject);
// The object committed for rendering, read under the frame-packet lock,
// with one reference and one strong reference added for the caller; null
// when none is committed.
ObjectRecord* GetCommittedRenderObject(CFrameworkContext* pContext, CTask* pTask);
// Replaces the packet under construction with a new one of the object's
// type for the current frame number (null when the type makes none).
IFramePacket* BeginFramePacket(CFrameworkContext* pContext, CTask* pTask, ObjectRecord* pObject);
// Moves a queued packet to display. True when there is something new to
// draw; the committed object's instance, the frame number and the displayed
// packet are reported (null and 0 without a committed object).
bool TakeQueuedFramePacket(CFrameworkContext* pContext, void** ppInstance, std::uint8_t* pFrame,
                           IFramePacket** ppPacket, std::uint32_t nExtraLockBits);
// The committed object with one strong reference for the caller, or null.
ObjectRecord* AcquireCommittedObject(CFrameworkContext* pContext);
void ReleaseCommittedFrameState(CFrameworkContext* pContext);
// Renders the committed frame when something new is there (or the renderer
// wants the frame anyway); true when a frame was rendered.
bool RenderCommittedFrame(CFrameworkContext* pContext, RenderGraphInstance* pGraph, std::uint32_t nPresentArgument);
// Parks the task graph, tells the resynchronisation object, resumes, and
// (when frames are rendered on the main thread) waits until a packet of the
// current frame is on display.
void ResynchroniseRenderFrames(CFrameworkContext* pContext);
// Flushes the renderer under its rendering lock when it accepts the flag.
void FlushRenderer(CFrameworkContext* pContext, std::uint8_t nFlag);

void RequestTaskGraphPark(CFrameworkContext* pContext);
bool IsTaskGraphParked(CFrameworkContext* pContext);
void ResumeTaskGraph(CFrameworkContext* pContext);
// Clears the run-loop-active bit unless the loop has started; false then.
bool EndRunLoopState(CFrameworkContext* pContext);

// One render pass over the nodes in execution order from pNodes; true when
// a frame was rendered (and presented).
bool RunRenderPass(IRenderer* pRenderer, CFrameworkContext* pContext, RenderGraphNode* pNodes, std::uint8_t nFrame,
                   IFramePacket* pFrame, std::uint32_t nPresentArgument);
// Runs the node's instance, inside a marker when profiling asks for one;
// false for a node without instance.
bool RunRenderNode(RenderGraphNode* pNode, CFrameworkContext* pContext, std::uint8_t nFrame, IFramePacket* pFrame);

} // namespace pelk
