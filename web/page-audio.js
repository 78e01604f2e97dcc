// SPDX-License-Identifier: MIT
// The page's audio device: an AudioContext made at the start click (where the browser lets sound
// start) with audio-worklet.js in it, which plays the blocks of music the demo hands over. A
// browser without Web Audio has no context: the device then does not open, and the demo plays
// silently with the native program's one warning line for an audio device it cannot open, which
// the page shows as it shows every line the program prints. While the page is hidden the context
// rests (suspended: a running one costs a few per cent of a core even in silence); it runs again
// once the page shows and the demo plays.

export function createAudio() {
  return {
    context: null,   // made at the click, where the browser allows sound to start
    node: null,      // the worklet's node, while the device is open
    taken: 0,        // source frames the worklet has played
    starved: 0,      // quanta the worklet found its queue empty
    playing: false,  // the demo has the worklet play (not paused, not seeking)
    resting: false,  // the page is hidden: the context is suspended
    async prepare() {
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      try {
        this.context = new AC({ sampleRate: 20000, latencyHint: 'interactive' });
      } catch (e) {
        this.context = new AC({ latencyHint: 'interactive' });
      }
      try {
        await this.context.audioWorklet.addModule('audio-worklet.js');
      } catch (e) {
        this.context = null;
      }
    },
    // 1 when the device opened, 0 when the page has no sound.
    open(rate, bits, channels) {
      if (!this.context) return 0;
      this.node = new AudioWorkletNode(this.context, 'lumen-music', {
        numberOfInputs: 0, outputChannelCount: [2],
        processorOptions: { rate, bits, channels },
      });
      this.node.port.onmessage = (e) => {
        this.taken = e.data.taken;
        this.starved = e.data.starved;
      };
      this.node.connect(this.context.destination);
      this.context.resume();
      return 1;
    },
    play(on) {
      this.playing = !!on;
      if (!this.node) return;
      this.node.port.postMessage({ playing: this.playing });
      if (this.playing && !this.resting) this.context.resume();
    },
    // The page hides (true) or shows again (false).
    rest(on) {
      this.resting = on;
      if (!this.context) return;
      if (on) this.context.suspend();
      else if (this.playing) this.context.resume();
    },
    // A block of samples (a Uint8Array of its own), handed over to the worklet.
    block(bytes) {
      if (this.node) this.node.port.postMessage({ block: bytes.buffer }, [bytes.buffer]);
    },
    flush() { if (this.node) this.node.port.postMessage({ flush: true }); },
    close() {
      if (this.node) this.node.disconnect();
      this.node = null;
    },
  };
}
