// SPDX-License-Identifier: MIT
// The page's audio device: plays the blocks of music the demo renders ahead of this clock, in
// the order they came, at the music's own rate (stepped to the context's rate when the browser
// would not give a context at that rate). Reports the frames it has taken, so that the demo
// keeps its lead; an empty queue plays silence and is counted.
'use strict';

class LumenMusic extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.channels = o.channels;       // 1 or 2
    this.bits = o.bits;               // 8 (unsigned) or 16 (signed)
    this.step = o.rate / sampleRate;  // source frames per output frame
    this.queue = [];                  // blocks as Float32Array, interleaved
    this.at = 0;                      // position in queue[0], in source frames (fractional)
    this.taken = 0;                   // source frames played
    this.starved = 0;                 // output quanta that found the queue empty
    this.playing = false;
    this.volume = 1;
    this.sinceReport = 0;
    this.port.onmessage = (e) => this.message(e.data);
  }

  message(m) {
    if (m.block) this.queue.push(this.toFloat(m.block));
    if ('playing' in m) this.playing = m.playing;
    if ('volume' in m) this.volume = m.volume;
    if (m.flush) { this.queue = []; this.at = 0; }
  }

  toFloat(bytes) {
    if (this.bits === 16) {
      const s = new Int16Array(bytes);
      const f = new Float32Array(s.length);
      for (let i = 0; i < s.length; ++i) f[i] = s[i] / 32768;
      return f;
    }
    const s = new Uint8Array(bytes);
    const f = new Float32Array(s.length);
    for (let i = 0; i < s.length; ++i) f[i] = (s[i] - 128) / 128;
    return f;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    const n = left.length, ch = this.channels;
    if (!this.playing) return true;
    let empty = false;
    for (let i = 0; i < n; ++i) {
      let block = this.queue[0];
      while (block && this.at >= block.length / ch) {
        this.at -= block.length / ch;
        this.queue.shift();
        block = this.queue[0];
      }
      if (!block) { empty = true; left[i] = right[i] = 0; continue; }
      const k = Math.floor(this.at) * ch;
      left[i] = block[k] * this.volume;
      right[i] = block[k + ch - 1] * this.volume;
      this.at += this.step;
      this.taken += this.step;
    }
    if (empty) ++this.starved;
    this.sinceReport += n;
    if (this.sinceReport >= 1024) {
      this.sinceReport = 0;
      this.port.postMessage({ taken: Math.floor(this.taken), starved: this.starved });
    }
    return true;
  }
}

registerProcessor('lumen-music', LumenMusic);
